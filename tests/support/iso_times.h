#pragma once

#include "base/iso_date.h"

#include <QDateTime>
#include <QString>

namespace tolvane::test {

// A moment written as the files write it; the literal is trusted to parse.
inline QDateTime utc(const char* text)
{
    return *parseIsoDate(QString::fromLatin1(text));
}

} // namespace tolvane::test
