#pragma once

#include <QString>

namespace tolvane {

// Tooltips that carry text from the user, a file or the browser. Qt shows a tooltip that looks like
// HTML as rich text (an <img> there loads a local file), so such a text goes in escaped; any other text
// stays as it is.
QString plainToolTip(const QString& text);
// The text a tooltip shows, markup removed: what a screen reader is given in its place.
QString shownToolTipText(const QString& toolTip);

} // namespace tolvane
