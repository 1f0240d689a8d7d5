#include "ui/kit/metrics.h"
#include "ui/kit/typo.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QVariantAnimation>

namespace tolvane {
namespace {

TEST(Metrics, TheTwoMotionsShareOneCurveAndDifferInDuration)
{
    EXPECT_EQ(Metrics::motion().durationMs, 150);
    EXPECT_EQ(Metrics::drawerMotion().durationMs, 180);
    const QEasingCurve a = Metrics::motion().easing();
    const QEasingCurve b = Metrics::drawerMotion().easing();
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 1.0})
        EXPECT_DOUBLE_EQ(a.valueForProgress(t), b.valueForProgress(t));
}

TEST(Metrics, TheCurveEasesOutFast)
{
    // Control points (0.2, 0) and (0, 1): most of the change happens early.
    const QEasingCurve curve = Metrics::motion().easing();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
    EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    EXPECT_GT(curve.valueForProgress(0.25), 0.55);
    EXPECT_GT(curve.valueForProgress(0.5), 0.85);
    EXPECT_LT(curve.valueForProgress(0.02), 0.2);
}

TEST(Metrics, AnAnimationTakesTheCurveAndDuration)
{
    QVariantAnimation animation;
    Metrics::drawerMotion().applyTo(animation);
    EXPECT_EQ(animation.duration(), 180);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::BezierSpline);
}

TEST(Typo, SizesArePixelsAndWeightsAsNamed)
{
    EXPECT_DOUBLE_EQ(QFontInfo(Typo::viewTitle()).pixelSize(), 18);
    EXPECT_EQ(Typo::viewTitle().weight(), QFont::DemiBold);
    EXPECT_NEAR(Typo::ui(12.5).pointSizeF() * 96 / 72, 12.5, 1e-9);
    EXPECT_EQ(Typo::hint().weight(), QFont::Medium);
    EXPECT_EQ(Typo::wallTitle().weight(), QFont::Bold);
}

TEST(Typo, EqualBuildersGiveEqualFonts)
{
    EXPECT_EQ(Typo::ui(12), Typo::ui(12, QFont::Normal));
    EXPECT_EQ(Typo::mono(11), Typo::statusBar());
    EXPECT_EQ(Typo::mono(11), Typo::kbd());
    EXPECT_EQ(Typo::chip(), Typo::buttonSmall());
    EXPECT_NE(Typo::ui(12), Typo::mono(12));
}

TEST(Typo, MonoIsFixedPitchAndUiIsNot)
{
    // Measured, not read from the font's flag: some monospaced families do not set it.
    const QFontMetricsF mono(Typo::mono(12.5));
    EXPECT_EQ(mono.horizontalAdvance(u'i'), mono.horizontalAdvance(u'W'));
    EXPECT_EQ(mono.horizontalAdvance(u'1'), mono.horizontalAdvance(u'm'));
    const QFontMetricsF ui(Typo::ui(12.5));
    EXPECT_NE(ui.horizontalAdvance(u'i'), ui.horizontalAdvance(u'W'));
}

// The face that draws the first glyph of `text` in `font` (layout only: no pixels, no hinting).
QRawFont faceOf(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QRawFont() : runs.first().rawFont();
}

// The face that a font of that family alone (no fallback) draws Chinese with. Faces are compared by
// what the font system calls them, so a machine that names them in Chinese passes as well.
QRawFont chineseFaceOf(const char* family, QFont::Weight weight = QFont::Normal)
{
    QFont font(QString::fromLatin1(family), 12, weight);
    font.setStyleStrategy(QFont::NoFontMerging);
    return faceOf(font, QStringLiteral("分"));
}

TEST(Typo, ChineseFallsBackToTheCjkFontWithWeightsThenToTheOneFaceFont)
{
    EXPECT_EQ(Typo::ui(12).families().mid(1),
              (QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}));
    EXPECT_EQ(Typo::mono(12).families().mid(1),
              (QStringList{QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei Mono")}));

    // Both fonts are installed by scripts/setup under these names: a misspelt or missing family would be
    // drawn by the same substitute as the other.
    const QRawFont noto = chineseFaceOf("Noto Sans CJK SC");
    const QRawFont notoMono = chineseFaceOf("Noto Sans Mono CJK SC");
    EXPECT_TRUE(noto.supportsCharacter(u'分'));
    EXPECT_NE(noto.familyName(), chineseFaceOf("WenQuanYi Micro Hei").familyName());
    EXPECT_NE(notoMono.familyName(), chineseFaceOf("WenQuanYi Micro Hei Mono").familyName());

    // Semibold Chinese comes from the CJK font's bolder face, as the Latin beside it does.
    const QRawFont regular = faceOf(Typo::ui(12.5), QStringLiteral("分钟"));
    const QRawFont semibold = faceOf(Typo::button(), QStringLiteral("分钟"));
    EXPECT_EQ(regular.familyName(), noto.familyName());
    EXPECT_EQ(semibold.familyName(), noto.familyName());
    EXPECT_GT(semibold.weight(), regular.weight());
    const QRawFont monoSemibold = faceOf(Typo::mono(12, QFont::DemiBold), QStringLiteral("分"));
    EXPECT_EQ(monoSemibold.familyName(), notoMono.familyName());
    EXPECT_GT(monoSemibold.weight(), faceOf(Typo::mono(12), QStringLiteral("分")).weight());
}

} // namespace
} // namespace tolvane
