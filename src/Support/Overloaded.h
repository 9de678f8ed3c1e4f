#pragma once

// One callable made of several lambdas, for visiting a std::variant with one lambda per case:
// std::visit(Overloaded{[](const A &) {...}, [](const B &) {...}}, value).
template <class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
