/*
 * Turns typed text into a uniform time by parsing it to minutes and formatting those again.
 */
#include "ui/kit/time_field.h"

#include "model/format.h"

namespace tolvane {

TimeField::TimeField(const QString& text, QWidget* parent)
    : InputChrome(true, Metrics::controlHeight, parent)
{
    setText(text);
}

QString TimeField::normalize(const QString& text)
{
    return Format::minutes(Format::parseMinutes(text));
}

} // namespace tolvane
