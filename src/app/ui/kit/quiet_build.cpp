#include "ui/kit/quiet_build.h"

#include "ui/kit/kit_accessibility.h"

#include <QAccessible>
#include <QWidget>

namespace tolvane {
namespace {

// Qt's update handler is a plain function, so the depth of the builds in progress lives here.
int quietBuildDepth = 0;

} // namespace

QuietBuild::QuietBuild()
{
    installKitAccessibility();
    ++quietBuildDepth;
}

QuietBuild::~QuietBuild()
{
    --quietBuildDepth;
}

bool QuietBuild::mutes(const QAccessibleEvent* event)
{
    if (quietBuildDepth == 0)
        return false;
    QObject* object = event->object();
    return object && object->isWidgetType() && !static_cast<QWidget*>(object)->isVisible();
}

} // namespace tolvane
