// Undoable properties: notices to the container around each assignment, Copy and Paste.
#include "entity/QzParam.h"
#include "entity/QzProperty.h"
#include "zRCommonBase/zRPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
        const QzProperty* property;
        T value;
    };
    std::vector<Notice> notices;

private:
    void Record(const char* when, const QzProperty* property) {
        const auto* typed = dynamic_cast<const QzSimpleProperty<T>*>(property);
        ASSERT_NE(typed, nullptr);
        notices.push_back({when, property, typed->Value()});
    }
};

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

bool SameValue(const QzParam& a, const QzParam& b) {
    return a.ValuesEqualTo(&b);
}
template <class T>
bool SameValue(const T& a, const T& b) {
    return a == b;
}

template <>
struct Values<QzParam> {
    static QzParam A() { return QzParam(4); }
    static QzParam B() { return QzParam(0.5); }
};

template <class T>
class QzSimplePropertyTest : public ::testing::Test {};
using PropertyTypes =
    ::testing::Types<int, double, bool, zRPoint3<double>, std::vector<zRPoint2<double>>, QzParam>;
TYPED_TEST_SUITE(QzSimplePropertyTest, PropertyTypes);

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

TYPED_TEST(QzSimplePropertyTest, CopyKeepsContainerAndValueAndPasteRestores) {
    RecordingContainer<TypeParam> container;
    QzSimpleProperty<TypeParam> property(&container, Values<TypeParam>::A());
    std::unique_ptr<QzProperty> saved(property.Copy());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetContainer(), &container);
    EXPECT_TRUE(container.notices.empty());

    property.SetValue(Values<TypeParam>::B());
    container.notices.clear();
    EXPECT_TRUE(property.Paste(saved.get()));
    EXPECT_TRUE(SameValue(property.Value(), Values<TypeParam>::A()));
    ASSERT_EQ(container.notices.size(), 2u);  // a paste is recorded like any edit
    EXPECT_TRUE(SameValue(container.notices[0].value, Values<TypeParam>::B()));
}

TEST(QzPropertyTest, PasteOfAnotherTypeIsRefusedWithoutNotice) {
    RecordingContainer<int> container;
    QzSimpleProperty<int> integer(&container, 3);
    QzSimpleProperty<double> real(nullptr, 2.5);
    EXPECT_FALSE(integer.Paste(&real));
    EXPECT_FALSE(integer.Paste(nullptr));
    EXPECT_EQ(integer.Value(), 3);
    EXPECT_TRUE(container.notices.empty());
}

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

TEST(QzPropertyTest, DefaultParamPropertyHoldsAnEmptyPack) {
    QzSimpleProperty<QzParam> property(nullptr);
    EXPECT_TRUE(property.Value().IntValues().empty());
    EXPECT_TRUE(property.Value().DoubleValues().empty());
}

}  // namespace
