/*
 * Splits one string into the seven day names, with Sunday at index 0.
 */
#include "model/schedule_constants.h"

namespace tolvane {

const QStringList& ScheduleConstants::dayNames()
{
    static const QStringList names = QString::fromUtf8("周日 周一 周二 周三 周四 周五 周六").split(u' ');
    return names;
}

} // namespace tolvane
