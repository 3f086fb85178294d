// Undoable properties: notices to the container around each assignment, Copy and Paste, the
// container's list of its properties, and the text form of each kind of value.
#include "entity/QzParam.h"
#include "entity/QzProperty.h"
#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbInterval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Records each notice with the value the property held at that moment.
template <class T>
class RecordingContainer : public QzPropertyContainer {
public:
    void onBeforeChangeProperty(const QzProperty* property) override { Record("before", property); }
    void onChangedProperty(const QzProperty* property) override { Record("after", property); }

    struct Notice {
        std::string when;
        // Not owned; the tests only compare its address with that of the property they edited.
        const QzProperty* property;
        T value;
    };
    std::vector<Notice> notices;

private:
    void Record(const char* when, const QzProperty* property) {
        // The notice carries the base type, so the value can be read only after a cast. A
        // container for T therefore accepts notices only from properties of T; for another type
        // the assertion fails and returns before anything is recorded.
        const auto* typed = dynamic_cast<const QzSimpleProperty<T>*>(property);
        ASSERT_NE(typed, nullptr);
        notices.push_back({when, property, typed->Value()});
    }
};

// Gives the typed tests two different values per type, A to start with and B to change to. The
// general template has no body, so a type added to PropertyTypes does not compile until it has a
// specialization here.
template <class T>
struct Values;
template <>
struct Values<int> {
    static int A() { return 3; }
    static int B() { return 5; }
};
template <>
struct Values<double> {
    static double A() { return 0.25; }
    static double B() { return -7.5; }
};
template <>
struct Values<bool> {
    static bool A() { return false; }
    static bool B() { return true; }
};
template <>
struct Values<zRPoint3<double>> {
    static zRPoint3<double> A() { return {1, 2, 3}; }
    static zRPoint3<double> B() { return {-4, 5, 0.5}; }
};
template <>
struct Values<std::vector<zRPoint2<double>>> {
    static std::vector<zRPoint2<double>> A() { return {{1, 2}}; }
    static std::vector<zRPoint2<double>> B() { return {{3, 4}, {5, 6}}; }
};

// For two packs this overload is preferred to the template below, so packs are compared through
// ValuesEqualTo and the other types through ==.
bool SameValue(const QzParam& a, const QzParam& b) {
    return a.ValuesEqualTo(&b);
}
template <class T>
bool SameValue(const T& a, const T& b) {
    return a == b;
}

template <>
struct Values<QzParam> {
    // The argument's type selects the constructor: 4 makes a pack with one int, 0.5 a pack with
    // one double. A and B thus differ in both counts.
    static QzParam A() { return QzParam(4); }
    static QzParam B() { return QzParam(0.5); }
};

template <class T>
class QzSimplePropertyTest : public ::testing::Test {};
using PropertyTypes =
    ::testing::Types<int, double, bool, zRPoint3<double>, std::vector<zRPoint2<double>>, QzParam>;
TYPED_TEST_SUITE(QzSimplePropertyTest, PropertyTypes);

// Assigning B twice must give four notices: before with A, after with B, then another pair
// although the value stays B. Dropping the second pair as a shortcut would break this rule.
TYPED_TEST(QzSimplePropertyTest, SetValueNotifiesBeforeAndAfterAlsoForAnEqualValue) {
    RecordingContainer<TypeParam> container;
    QzSimpleProperty<TypeParam> property(&container, Values<TypeParam>::A());
    property.SetValue(Values<TypeParam>::B());
    property.SetValue(Values<TypeParam>::B());

    ASSERT_EQ(container.notices.size(), 4u);
    EXPECT_EQ(container.notices[0].when, "before");
    EXPECT_TRUE(SameValue(container.notices[0].value,
                          Values<TypeParam>::A()));  // the prior value is still there
    EXPECT_EQ(container.notices[1].when, "after");
    EXPECT_TRUE(SameValue(container.notices[1].value, Values<TypeParam>::B()));
    EXPECT_EQ(container.notices[2].when, "before");
    EXPECT_EQ(container.notices[3].when, "after");
    for (const auto& notice : container.notices) {
        EXPECT_EQ(notice.property, &property);
    }
}

// Copy hands a new property to the caller, who must delete it; the smart pointer does so here. The
// copy names the same container, but making it sends no notice.
TYPED_TEST(QzSimplePropertyTest, CopyKeepsContainerAndValueAndPasteRestores) {
    RecordingContainer<TypeParam> container;
    QzSimpleProperty<TypeParam> property(&container, Values<TypeParam>::A());
    std::unique_ptr<QzProperty> saved(property.Copy());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetContainer(), &container);
    EXPECT_TRUE(container.notices.empty());

    property.SetValue(Values<TypeParam>::B());
    // Drops the two notices of the edit to B, so that the two counted below can come only from the
    // paste.
    container.notices.clear();
    EXPECT_TRUE(property.Paste(saved.get()));
    EXPECT_TRUE(SameValue(property.Value(), Values<TypeParam>::A()));
    ASSERT_EQ(container.notices.size(), 2u);  // a paste is recorded like any edit
    // The first notice of the paste still sees B, which shows that the container is told before
    // the saved value is written.
    EXPECT_TRUE(SameValue(container.notices[0].value, Values<TypeParam>::B()));
}

// Paste takes only a property of the same value type. A double is refused by an int property
// although the number could be converted, and a refusal comes before the first notice, so the
// container never sees a change that does not happen.
TEST(QzPropertyTest, PasteOfAnotherTypeIsRefusedWithoutNotice) {
    RecordingContainer<int> container;
    QzSimpleProperty<int> integer(&container, 3);
    QzSimpleProperty<double> real(nullptr, 2.5);
    EXPECT_FALSE(integer.Paste(&real));
    EXPECT_FALSE(integer.Paste(nullptr));
    EXPECT_EQ(integer.Value(), 3);
    EXPECT_TRUE(container.notices.empty());
}

// A null container is allowed and simply gets no notices. Attaching one later reports nothing
// about the past: the assignment of 9 stays unseen, and only the assignment of 10 gives its two
// notices.
TEST(QzPropertyTest, PropertyWithoutContainerAssignsAndNotifiesNobody) {
    QzSimpleProperty<int> property(nullptr, 1);
    property.SetValue(9);
    EXPECT_EQ(property.Value(), 9);
    EXPECT_EQ(property.GetContainer(), nullptr);

    RecordingContainer<int> container;
    property.SetContainer(&container);
    property.SetValue(10);
    EXPECT_EQ(container.notices.size(), 2u);
}

// Without a start value the property holds a pack with both counts at zero.
TEST(QzPropertyTest, DefaultParamPropertyHoldsAnEmptyPack) {
    QzSimpleProperty<QzParam> property(nullptr);
    EXPECT_TRUE(property.Value().IntValues().empty());
    EXPECT_TRUE(property.Value().DoubleValues().empty());
}

// ---------------------------------------------------------------- the list of properties

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each property enters the container's list while it is being constructed with "this". C++
// constructs base class members before those of the derived class, so DerivedOwner lists first,
// second, third.
struct BaseOwner : QzPropertyContainer {
    QzSimpleProperty<int> first{this, 1};
};
struct DerivedOwner : BaseOwner {
    QzSimpleProperty<double> second{this, 2.0};
    QzSimpleProperty<bool> third{this, true};
};

// As a consequence, a class with property members has no implicit copy. It must write its own copy
// constructor and make its properties anew with itself as container, as CounterEntity does.
static_assert(!std::is_copy_constructible_v<QzSimpleProperty<int>> &&
                  !std::is_copy_assignable_v<QzSimpleProperty<int>>,
              "a copied property would stay listed with, and notify, the object it came from");

TEST(QzPropertyListTest, MembersAreListedInDeclarationOrderBaseClassFirst) {
    DerivedOwner owner;
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.second, &owner.third));
}

// Naming a container and being in its list are separate things: the saved copy does the first
// without the second. Its destruction at the end of the block must therefore not remove the entry
// of the property it was copied from.
TEST(QzPropertyListTest, CopiesForTransactionsAreNeverListedAndLeaveTheListAsItWas) {
    DerivedOwner owner;
    {
        std::unique_ptr<QzProperty> saved(owner.second.Copy());
        EXPECT_EQ(saved->GetContainer(), &owner);
        EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.second, &owner.third));
        owner.second.SetValue(5.0);
        EXPECT_TRUE(owner.second.Paste(saved.get()));
    }
    EXPECT_EQ(owner.second.Value(), 2.0);
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.second, &owner.third));
}

TEST(QzPropertyListTest, APropertyLeavesTheListWhenItGoesOrMovesToAnotherContainer) {
    DerivedOwner owner, other;
    {
        // The property joins at the end of the list, and its destructor takes it out again when
        // the block closes.
        QzSimpleProperty<int> brief(&owner, 7);
        EXPECT_THAT(owner.Properties(),
                    ElementsAre(&owner.first, &owner.second, &owner.third, &brief));
    }
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.second, &owner.third));

    // SetContainer removes the property from the old list and appends it to the new one, although
    // it is still a member of owner.
    owner.second.SetContainer(&other);
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.third));
    EXPECT_THAT(other.Properties(),
                ElementsAre(&other.first, &other.second, &other.third, &owner.second));
    owner.second.SetContainer(nullptr);
    EXPECT_THAT(other.Properties(), ElementsAre(&other.first, &other.second, &other.third));
    // A return also appends, so the old place is lost and the order becomes first, third, second.
    owner.second.SetContainer(&owner);
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.third, &owner.second));
}

TEST(QzPropertyListTest, APropertyThatOutlivesItsContainerIsLeftWithoutOne) {
    QzSimpleProperty<int> survivor(nullptr, 1);
    {
        // The container is destroyed at the end of this block while the property still names it.
        // Its end must reset the property's container to null, or the later SetValue would notify
        // a destroyed object.
        RecordingContainer<int> container;
        survivor.SetContainer(&container);
    }
    EXPECT_EQ(survivor.GetContainer(), nullptr);
    survivor.SetValue(2);  // notifies nobody, and its end touches no dead container
    EXPECT_EQ(survivor.Value(), 2);
}

TEST(QzPropertyListTest, ACopiedOrAssignedContainerKeepsAListOfItsOwn) {
    DerivedOwner owner, other;
    // The listed properties still name owner as their container, so a copy that took over the list
    // would hold entries that do not belong to it. The copy starts empty.
    const QzPropertyContainer copy(owner);
    EXPECT_THAT(copy.Properties(), IsEmpty());
    // The cast selects the assignment of the base class, since DerivedOwner has no usable one: its
    // property members cannot be assigned. Both lists must stay as they were.
    static_cast<QzPropertyContainer&>(other) = owner;
    EXPECT_THAT(other.Properties(), ElementsAre(&other.first, &other.second, &other.third));
    EXPECT_THAT(owner.Properties(), ElementsAre(&owner.first, &owner.second, &owner.third));
}

// ---------------------------------------------------------------- text forms

enum class Shade : std::int16_t {
    // A scoped enum has no implicit conversion to a number. Its form is the underlying value with
    // its sign, so Dark reads as -7 and not by name.
    Light = 2,
    Dark = -7
};

// Has no form of its own but can be copied bytewise, so it is shown as hex bytes in memory order.
// With the low byte first, 1 gives 01000000 and 0x0a0b0c0d gives 0d0c0b0a.
struct PlainPair {
    std::int32_t a;
    std::int32_t b;
};

// The string member rules out a bytewise copy, so the value gets a fixed text instead of its
// bytes, and its content does not appear.
struct Opaque {
    std::string hidden;
};

// The type of the argument selects the form, so a row must pass exactly the type it wants to test.
// The temporary property has no container.
template <class T>
std::string Described(const T& value) {
    return QzSimpleProperty<T>(nullptr, value).Describe();
}

TEST(QzValueTextTest, EachKindOfValueHasItsForm) {
    // Only x and y are passed. The expected z matches their cross product, whose middle part is 0
    // * -1 - 0 * 0, a negative zero; the form keeps that sign and prints -0.
    const zRcbFrame turned(zRPoint3<double>(1, 2, 3), zRVector3<double>(0, 1, 0),
                           zRVector3<double>(-1, 0, 0), true);
    struct Row {
        std::string described, expected;
    };
    // Doubles have up to 17 significant digits, which is why 0.1 ends in a 1. The unit vector and
    // the axis direction come out with length 1 whatever was passed: (0 0 2) becomes (0 0 1).
    const Row rows[] = {
        {Described(true), "true"},
        {Described(false), "false"},
        {Described(-3), "-3"},
        {Described(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Described(0.1), "0.10000000000000001"},
        {Described(-2.5e-300), "-2.5e-300"},
        {Described(Shade::Dark), "-7"},
        {Described(std::string("a\"b\\c\nd")), "\"a\\\"b\\\\c\\x0ad\""},
        {Described(zRPoint2<double>(1, -0.5)), "(1 -0.5)"},
        {Described(zRPoint3<double>(1, 2, 3)), "(1 2 3)"},
        {Described(zRVector3<double>(0, 0, -1)), "(0 0 -1)"},
        {Described(zRUnitVector3<double>(0, 0, 2)), "(0 0 1)"},
        {Described(std::vector<zRPoint2<double>>{{1, 2}, {3, 4}}), "[(1 2), (3 4)]"},
        {Described(std::vector<int>{}), "[]"},
        {Described(std::map<int, std::string>{{1, "x"}, {2, "y"}}), "[(1, \"x\"), (2, \"y\")]"},
        {Described(zRcbInterval(0.5, 2, 1e-7)), "[0.5, 2] tolerance 9.9999999999999995e-08"},
        {Described(zRcbFrame()), "origin (0 0 0) x (1 0 0) y (0 1 0) z (0 0 1)"},
        {Described(turned), "origin (1 2 3) x (0 1 0) y (-1 0 0) z (0 -0 1)"},
        {Described(zRcbAxis(zRPoint3<double>(1, 0, 0), zRVector3<double>(0, 2, 0))),
         "origin (1 0 0) direction (0 1 0)"},
        {Described(QzParam()), "ints [], doubles []"},
        {Described(QzParam(4)), "ints [4], doubles []"},
        {Described(QzParam(0.25)), "ints [], doubles [0.25]"},
        {Described(PlainPair{1, 0x0a0b0c0d}), "bytes 010000000d0c0b0a"},
        {Described(Opaque{"secret"}), "<no text form>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.described, row.expected);
    }
}

TEST(QzValueTextTest, AFormIsOneLineAndFollowsEveryDigitOfTheValue) {
    const double value = 1.0 / 3.0;
    // The closest double above one third. Seventeen significant digits are enough to tell any two
    // doubles apart, so even this smallest step must change the text, and reading the text back
    // must give the same double.
    const double next = std::nextafter(value, 1.0);
    EXPECT_NE(Described(value), Described(next));
    EXPECT_EQ(std::stod(Described(value)), value);
    EXPECT_NE(Described(zRPoint2<double>(value, 0)), Described(zRPoint2<double>(next, 0)));
    EXPECT_EQ(Described(std::string("two\nlines")).find('\n'), std::string::npos);
}

}  // namespace
