#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include <boost/mpl/fold.hpp>
#include <boost/mpl/placeholders.hpp>

/// A small family of polymorphic exceptions. None derives from std::exception,
/// so a handler for std::exception does not take them.
namespace zel {

/// The base of the family: a message text, a second text and a code.
class Exception {
public:
    /// The texts are not copied: whoever creates the exception keeps them
    /// valid as long as the exception and all its copies live.
    explicit Exception(const char* message = nullptr, const char* secondText = nullptr, int32_t code = 0) noexcept
        : message_(message)
        , secondText_(secondText)
        , code_(code)
    {
    }
    /// The exception and all its copies own `message` (not null) together: for a text
    /// that would otherwise not outlive the exception, such as the what() of
    /// a caught exception.
    Exception(std::shared_ptr<const std::string> message, const char* secondText, int32_t code) noexcept
        : message_(message->c_str())
        , secondText_(secondText)
        , code_(code)
        , messageOwner_(std::move(message))
    {
    }
    virtual ~Exception() = default;

    /// A copy on the heap, owned by the caller.
    virtual Exception* Clone() const { return new Exception(*this); }
    /// Throws a copy of the object as its own class.
    [[noreturn]] virtual void Throw() const { throw *this; }
    virtual int GetId() const { return 0; }
    virtual bool HasData() const { return false; }
    /// The carried value whose type is exactly `type`, or null.
    virtual const void* value_by_type(const std::type_info& /*type*/) const { return nullptr; }

    /// The message text, or the name of the object's dynamic class when the
    /// text is null or empty. Never null.
    const char* what() const noexcept;
    const char* GetSecondText() const noexcept { return secondText_; }
    int32_t GetCode() const noexcept { return code_; }

private:
    const char* message_;
    const char* secondText_;
    int32_t code_;
    std::shared_ptr<const std::string> messageOwner_;
};

/// Gives the class `Derived` (derived from this instance) the id `Id`, and
/// makes Clone and Throw keep that class.
template <int Id, typename Derived, typename Base, typename Extra = void>
class ExceptionType : public Base {
public:
    using Base::Base;

    Exception* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    [[noreturn]] void Throw() const override { throw static_cast<const Derived&>(*this); }
    int GetId() const override { return Id; }
};

class RuntimeException : public ExceptionType<20, RuntimeException, Exception, void> {
public:
    using ExceptionType::ExceptionType;
};

namespace detail {

template <typename Tuple, typename T>
struct TupleAppend;

template <typename... Ts, typename T>
struct TupleAppend<std::tuple<Ts...>, T> {
    using type = std::tuple<Ts..., T>;
};

/// The std::tuple of the types that a Boost.MPL sequence names, in order.
template <typename Sequence>
using TupleOf =
    typename boost::mpl::fold<Sequence, std::tuple<>, TupleAppend<boost::mpl::_1, boost::mpl::_2>>::type;

} // namespace detail

/// An exception of class `ExceptionClass` that carries one value of each type
/// the Boost.MPL sequence `Types` names.
template <typename ExceptionClass, typename Types>
class ExceptionEx : public ExceptionClass {
public:
    using Values = detail::TupleOf<Types>;

    template <typename... CarriedValues>
    explicit ExceptionEx(const ExceptionClass& exception, CarriedValues&&... values)
        : ExceptionClass(exception)
        , values_(std::forward<CarriedValues>(values)...)
    {
    }

    Exception* Clone() const override { return new ExceptionEx(*this); }
    [[noreturn]] void Throw() const override { throw *this; }
    bool HasData() const override { return true; }

    const void* value_by_type(const std::type_info& type) const override
    {
        return std::apply([&type](const auto&... values) { return FirstOfType(type, values...); }, values_);
    }

private:
    static const void* FirstOfType(const std::type_info&) { return nullptr; }

    template <typename Value, typename... Rest>
    static const void* FirstOfType(const std::type_info& type, const Value& value, const Rest&... rest)
    {
        if (type == typeid(Value))
            return &value;
        return FirstOfType(type, rest...);
    }

    Values values_;
};

} // namespace zel
