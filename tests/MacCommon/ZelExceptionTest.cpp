/*
 * These tests cover zel::Exception and an ExceptionEx that wraps a RuntimeException and carries a
 * std::exception value. They check that what() falls back to the dynamic class name when the
 * message is null or empty, and that ids and carried values, looked up by exact type_info, come
 * out as expected. They also check that Throw raises the dynamic class, never a std::exception,
 * and that clones keep class, fields and a separately stored carried value. The helpers build a
 * carrying object and report whether a given handler catches what Throw raises.
 */
#include "zel/Exception.h"

#include <gtest/gtest.h>

#include <boost/mpl/vector.hpp>

#include <stdexcept>

namespace {

using CarryingException = zel::ExceptionEx<zel::RuntimeException, boost::mpl::vector1<std::exception>>;

// Second text "second" and code 7 are what the clone test later compares. The carried value is a
// std::exception sliced out of a runtime_error, so its what() is that of a plain std::exception.
CarryingException MakeCarrying(const char* message)
{
    return CarryingException(zel::RuntimeException(message, "second", 7), std::exception(std::runtime_error("x")));
}

// Which handler takes what `exception.Throw()` throws.
template <typename Handler>
bool TakenBy(const zel::Exception& exception)
{
    // The catch-all keeps any other type from escaping, so false means only that this handler did
    // not match.
    try {
        exception.Throw();
    } catch (const Handler&) {
        return true;
    } catch (...) {
    }
    return false;
}

bool TakenByStdException(const zel::Exception& exception)
{
    try {
        exception.Throw();
    } catch (const std::exception&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

TEST(ZelException, WhatGivesTheMessageOrTheNameOfTheDynamicClass)
{
    // The two type names must differ, or the fallback cases below could not tell which class
    // what() named.
    const char* baseName = typeid(zel::Exception).name();
    const char* carryingName = typeid(CarryingException).name();
    ASSERT_STRNE(baseName, carryingName);
    const struct {
        const char* message;
        const char* baseWhat;
        const char* carryingWhat;
    } cases[] = {
        { nullptr, baseName, carryingName },
        { "", baseName, carryingName },
        { "failed", "failed", "failed" },
    };
    // Both null and "" fall back to the type name, while "failed" is used as is. Through a base
    // reference, the carrying object still names its own dynamic class, not zel::Exception.
    for (const auto& c : cases) {
        zel::Exception base(c.message);
        CarryingException carrying = MakeCarrying(c.message);
        const zel::Exception& carryingAsBase = carrying;
        EXPECT_STREQ(base.what(), c.baseWhat);
        EXPECT_STREQ(carryingAsBase.what(), c.carryingWhat);
    }
}

TEST(ZelException, IdsAndCarriedValues)
{
    zel::Exception base("base");
    CarryingException carrying = MakeCarrying("carrying");
    const zel::Exception& carryingAsBase = carrying;

    // The carrying object reports the id of the RuntimeException it wraps, 20, while a bare
    // Exception reports 0.
    EXPECT_EQ(base.GetId(), 0);
    EXPECT_EQ(carryingAsBase.GetId(), 20);
    EXPECT_EQ(zel::RuntimeException().GetId(), 20);
    EXPECT_FALSE(base.HasData());
    EXPECT_TRUE(carryingAsBase.HasData());

    // The lookup matches the exact type only: std::exception is found, but its derived
    // runtime_error and the unrelated zel::Exception are not.
    auto carried = static_cast<const std::exception*>(carryingAsBase.value_by_type(typeid(std::exception)));
    ASSERT_NE(carried, nullptr);
    EXPECT_STREQ(carried->what(), std::exception().what());
    EXPECT_EQ(carryingAsBase.value_by_type(typeid(std::runtime_error)), nullptr);
    EXPECT_EQ(carryingAsBase.value_by_type(typeid(zel::Exception)), nullptr);
    EXPECT_EQ(base.value_by_type(typeid(std::exception)), nullptr);
}

TEST(ZelException, ThrowKeepsTheClassAndIsNoStandardException)
{
    CarryingException carrying = MakeCarrying("carrying");
    const zel::Exception& carryingAsBase = carrying;
    EXPECT_TRUE(TakenBy<zel::Exception>(carryingAsBase));
    EXPECT_TRUE(TakenBy<zel::RuntimeException>(carryingAsBase));
    EXPECT_TRUE(TakenBy<CarryingException>(carryingAsBase));
    // Carrying a std::exception value does not make the thrown object one.
    EXPECT_FALSE(TakenByStdException(carryingAsBase));

    zel::Exception base("base");
    EXPECT_TRUE(TakenBy<zel::Exception>(base));
    // Throw raises the object's own class and never a derived one.
    EXPECT_FALSE(TakenBy<zel::RuntimeException>(base));
    EXPECT_FALSE(TakenBy<CarryingException>(base));
    EXPECT_FALSE(TakenByStdException(base));

    zel::RuntimeException runtime("runtime");
    EXPECT_TRUE(TakenBy<zel::RuntimeException>(static_cast<const zel::Exception&>(runtime)));
    EXPECT_FALSE(TakenBy<CarryingException>(runtime));
}

TEST(ZelException, ACloneOfACloneKeepsFieldsClassAndValue)
{
    CarryingException carrying = MakeCarrying("carrying");
    std::unique_ptr<zel::Exception> clone(static_cast<const zel::Exception&>(carrying).Clone());
    std::unique_ptr<zel::Exception> cloneOfClone(clone->Clone());
    // EXPECT_EQ on const char* compares pointers, so every clone in the chain shares the
    // original's message storage rather than copying the text.
    EXPECT_EQ(cloneOfClone->what(), carrying.what());
    EXPECT_EQ(cloneOfClone->GetSecondText(), carrying.GetSecondText());
    EXPECT_EQ(cloneOfClone->GetCode(), 7);
    const zel::Exception& cloneOfCloneObject = *cloneOfClone;
    EXPECT_EQ(typeid(cloneOfCloneObject), typeid(CarryingException));
    const void* carried = cloneOfClone->value_by_type(typeid(std::exception));
    EXPECT_NE(carried, nullptr);
    // The carried value is present but at another address, so each clone holds its own copy of it.
    EXPECT_NE(carried, carrying.value_by_type(typeid(std::exception)));

    zel::Exception base("base", "", 0);
    std::unique_ptr<zel::Exception> baseClone(base.Clone());
    const zel::Exception& baseCloneObject = *baseClone;
    EXPECT_EQ(typeid(baseCloneObject), typeid(zel::Exception));
    EXPECT_EQ(baseClone->what(), base.what());
}

TEST(ZelException, ASharedMessageLivesAsLongAsTheLastCopy)
{
    std::unique_ptr<zel::Exception> clone;
    {
        // The message enters as a shared_ptr. When the inner scope ends, the original and this
        // local pointer are both gone, and only the clone still holds the text.
        auto text = std::make_shared<const std::string>(std::string(64, 'm'));
        CarryingException carrying(zel::RuntimeException(std::move(text), "", 0), std::exception());
        clone.reset(carrying.Clone());
    }
    EXPECT_EQ(std::string(clone->what()), std::string(64, 'm'));
    // Slicing the clone down to a plain Exception still keeps the text alive after the clone
    // itself is deleted.
    zel::Exception sliced = *clone;
    clone.reset();
    EXPECT_EQ(std::string(sliced.what()), std::string(64, 'm'));
}
