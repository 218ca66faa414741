#pragma once

#include <functional>
#include <memory>

// A two-way link to a value owned elsewhere (a form model's field, a view's state).
// Controls read it at the moment they draw and write every change through it; they keep
// no copy of their own.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    T value() const { return get ? get() : T{}; }
    void write(const T& v) const {
        if (set) set(v);
    }

    // Bound to a variable that outlives every control using the binding.
    static Binding to(T* target) {
        return Binding{[target] { return *target; }, [target](const T& v) { *target = v; }};
    }
    // A value held by the binding itself (previews, tests).
    static Binding holding(T initial) {
        auto box = std::make_shared<T>(std::move(initial));
        return Binding{[box] { return *box; }, [box](const T& v) { *box = v; }};
    }
};
