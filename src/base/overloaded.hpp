#pragma once
// One call operator a lambda, for std::visit over a variant:
//   std::visit(Overloaded{[](const Fire& fire) { ... }, [](const Ended& ended) { ... }}, event.value);

namespace velmar {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace velmar
