#pragma once

#include "model/enums.h"
#include "ui/kit/palette.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tolvane {

// The palette environment of a widget subtree. The window shell creates one on its root widget and sets the
// theme from the store; every kit widget looks up the nearest context among its ancestors each time it paints
// (PaletteContext::of(this)), and a widget outside any context sees Palette::dark(). A theme change therefore
// needs no rebuild: setPalette() repaints the subtree, and it also sets a matching QPalette on the scope so
// that plain Qt children (line edits, scroll areas) follow the theme through Qt's own palette propagation.
// Widgets that cache anything derived from colours connect to paletteChanged.
class PaletteContext : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `scope` and colours that subtree.
    explicit PaletteContext(QWidget* scope, const Palette& palette = Palette::dark());

    QWidget* scope() const { return m_scope; }
    const Palette& palette() const { return m_palette; }
    // Does nothing when the palette is unchanged; otherwise recolours the subtree and emits paletteChanged.
    void setPalette(const Palette& palette);
    void setTheme(AppTheme theme);

    // The context nearest to `widget` (itself or an ancestor), or null.
    static PaletteContext* find(const QWidget* widget);
    // The current palette for `widget`: its nearest context's, Palette::dark() outside any context.
    static const Palette& of(const QWidget* widget);
    // The QPalette that makes plain Qt widgets match `palette`.
    static QPalette qtPalette(const Palette& palette);
    // For a line edit drawn on a painted box: no fill of its own, the theme's text and placeholder colours.
    static QPalette bareInputPalette(const Palette& palette);

Q_SIGNALS:
    void paletteChanged(const Palette& palette);

private:
    QPointer<QWidget> m_scope;
    Palette m_palette;
};

} // namespace tolvane
