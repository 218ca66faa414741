#pragma once

#include <utility>

// An observed field of a form model: `name()` reads it, `setter(v)` stores v and then emits
// changed(), also when the value is equal.
#define FORM_OBSERVED(Type, name, setter, init) \
  public:                                       \
    const Type& name() const {                  \
        return name##_;                         \
    }                                           \
    void setter(Type value) {                   \
        name##_ = std::move(value);             \
        emit changed();                         \
    }                                           \
                                                \
  private:                                      \
    Type name##_ = init;
