#pragma once

#include <QFont>

namespace tolvane::Typo {

// The system interface font (with the CJK font as fallback) at `size` device-independent pixels.
QFont ui(qreal size, QFont::Weight weight = QFont::Normal);
// The system fixed-pitch font (with the CJK font as fallback) at `size` device-independent pixels.
QFont mono(qreal size, QFont::Weight weight = QFont::Normal);

// Named fonts, each built once on first use.
const QFont& brandName();
const QFont& brandSub();
const QFont& navLabel();
const QFont& navItem();
const QFont& navItemActive();
const QFont& viewTitle();
const QFont& viewDesc();
const QFont& eyebrow();
const QFont& cardTitle();
const QFont& hint();
const QFont& button();
const QFont& buttonSmall();
const QFont& chip();
const QFont& badge();
const QFont& field();
const QFont& fieldLabel();
const QFont& listTitle();
const QFont& listSub();
const QFont& statusBar();
const QFont& statusPill();
const QFont& statValue();
const QFont& statLabel();
const QFont& ringTime();
const QFont& ringCaption();
const QFont& wallTitle();
const QFont& wallSub();
const QFont& wallSystem();
const QFont& wallBadge();
const QFont& wallTelemetryLabel();
const QFont& wallTelemetryValue();
const QFont& aboutBrand();
const QFont& aboutVersion();
const QFont& kbd();

// `font` with `spacing` pixels of extra space after every character.
QFont withLetterSpacing(QFont font, qreal spacing);

} // namespace tolvane::Typo
