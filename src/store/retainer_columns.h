#pragma once

#include "store/records.h"
#include "store/sql_statement.h"

// A client's retainer as the clients table keeps it, in the columns
// "ret_fee, ret_days, ret_amount, ret_start, ret_end, ret_used, ret_used_asof" from `first` on.
inline Retainer retainerAt(const SqlStatement& st, int first) {
    Retainer r;
    r.fee = st.real(first);
    r.daysPerYear = st.flag(first + 1);
    r.amount = st.real(first + 2);
    r.start = st.real(first + 3);
    r.end = st.real(first + 4);
    r.usedBefore = st.real(first + 5);
    r.usedAsOf = st.real(first + 6);
    return r;
}
