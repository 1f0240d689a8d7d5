/*
 * Ties a palette to a widget subtree: the context lives as a direct child object of its scope, and
 * a lookup climbs the parent chain until a widget has such a child. A change is stored first, then
 * goes to the scope as a QPalette, then to the widgets as repaints, and the signal comes last, so
 * its slots already read the new colours through the lookup.
 */
#include "ui/kit/palette_context.h"

#include <QPalette>

namespace tolvane {

PaletteContext::PaletteContext(QWidget* scope, const Palette& palette)
    : QObject(scope)
    , m_scope(scope)
    , m_palette(palette)
{
    setObjectName(QStringLiteral("paletteContext"));
    if (m_scope)
        m_scope->setPalette(qtPalette(m_palette));
}

void PaletteContext::setPalette(const Palette& palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    if (m_scope) {
        // Qt propagates the palette to every child and repaints it; kit widgets repaint with the new roles.
        m_scope->setPalette(qtPalette(m_palette));
        m_scope->update();
        // findChildren() goes down through all depths, so a child whose own QPalette kept Qt from
        // repainting it is still drawn with the new roles.
        for (QWidget* child : m_scope->findChildren<QWidget*>())
            child->update();
    }
    Q_EMIT paletteChanged(m_palette);
}

void PaletteContext::setTheme(AppTheme theme)
{
    setPalette(Palette::of(theme));
}

PaletteContext* PaletteContext::find(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Direct children only: a recursive search could return the context of a nested scope,
        // which does not cover this widget.
        if (auto* context = w->findChild<PaletteContext*>(QString(), Qt::FindDirectChildrenOnly))
            return context;
    }
    return nullptr;
}

const Palette& PaletteContext::of(const QWidget* widget)
{
    // The reference points into the context, so it lasts only as long as the context and reads
    // differently after setPalette(); copy it to keep the old colours.
    if (PaletteContext* context = find(widget))
        return context->m_palette;
    return Palette::dark();
}

QPalette PaletteContext::qtPalette(const Palette& palette)
{
    QPalette qt;
    // All three groups get the same colours, so plain widgets look alike in an inactive window or
    // when disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        qt.setColor(group, QPalette::Window, palette.bg);
        qt.setColor(group, QPalette::WindowText, palette.fg);
        qt.setColor(group, QPalette::Base, palette.bg);
        qt.setColor(group, QPalette::AlternateBase, palette.surfaceWarm);
        qt.setColor(group, QPalette::Text, palette.fg);
        qt.setColor(group, QPalette::PlaceholderText, palette.muted);
        qt.setColor(group, QPalette::Button, palette.surfaceWarm);
        qt.setColor(group, QPalette::ButtonText, palette.fg);
        qt.setColor(group, QPalette::Highlight, palette.tint(palette.accent).toRgb());
        qt.setColor(group, QPalette::HighlightedText, palette.fg);
        qt.setColor(group, QPalette::ToolTipBase, palette.surface);
        qt.setColor(group, QPalette::ToolTipText, palette.fg);
        qt.setColor(group, QPalette::Light, palette.surface);
        qt.setColor(group, QPalette::Mid, palette.border);
        qt.setColor(group, QPalette::Dark, palette.border);
        qt.setColor(group, QPalette::Link, palette.accent);
    }
    return qt;
}

QPalette PaletteContext::bareInputPalette(const Palette& palette)
{
    QPalette qt = qtPalette(palette);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        qt.setColor(group, QPalette::Base, Qt::transparent);
        qt.setColor(group, QPalette::Text, palette.fg);
        qt.setColor(group, QPalette::PlaceholderText, palette.muted);
    }
    return qt;
}

} // namespace tolvane
