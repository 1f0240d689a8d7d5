#include "ui/kit/chip.h"
#include "ui/kit/icon.h"
#include "ui_kit/gallery/kit_gallery.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/look_checks.h"
#include "ui_support/widget_probe.h"

#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSet>
#include <QWidget>

namespace tolvane {
namespace {

QString galleryPathOf(const QWidget* widget)
{
    QStringList names;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        names.prepend(QString::fromLatin1(w->metaObject()->className()) +
                      (w->objectName().isEmpty() ? QString() : QStringLiteral("#") + w->objectName()));
    return names.join(QStringLiteral(" > "));
}

class GalleryTest : public ::testing::TestWithParam<AppTheme> {
protected:
    void SetUp() override
    {
        gallery.reset(test::buildKitGallery(GetParam()));
        gallery->show();
        test::settle(gallery.get());
    }

    std::unique_ptr<QWidget> gallery;
};

// Every sample is shown whole: no shown widget reaches outside the one that holds it, no label cuts its text.
TEST_P(GalleryTest, NothingIsClipped)
{
    for (const QString& clipped : test::clippedWidgets(gallery.get()))
        ADD_FAILURE() << clipped.toStdString();
    // The flow sample wraps its twelve chips onto several rows, all of them shown.
    QWidget* flow = gallery->findChild<QWidget*>(QStringLiteral("flowSample"));
    ASSERT_NE(flow, nullptr);
    const QList<Chip*> chips = flow->findChildren<Chip*>();
    ASSERT_EQ(chips.size(), 12);
    QSet<int> rows;
    for (Chip* chip : chips)
        rows.insert(chip->y());
    EXPECT_GE(rows.size(), 3);
}

// Icons are pictures without a name of their own: screen readers do not meet them.
TEST_P(GalleryTest, IconsAreHiddenFromAccessibility)
{
    const QList<Icon*> icons = gallery->findChildren<Icon*>();
    ASSERT_GE(icons.size(), 53);
    for (Icon* icon : icons) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(icon);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->state().invisible) << galleryPathOf(icon).toStdString();
    }
    for (const test::AccessibleItem& item : test::accessibleTree(gallery.get()))
        EXPECT_NE(item.className, QStringLiteral("tolvane::Icon")) << test::describe(item).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kit, GalleryTest, ::testing::Values(AppTheme::Light, AppTheme::Dark));

} // namespace
} // namespace tolvane
