#include "extension/native_messaging.h"

#include "platform/app_paths.h"

namespace tolvane::NativeMessaging {

QString hostName()
{
    return AppPaths::bundleIdentifier();
}

QString socketName()
{
    return QStringLiteral("tolvane-blocker.sock");
}

QString socketPath()
{
    return AppPaths::socketPath();
}

std::optional<Message> readMessage(ByteChannel& channel)
{
    return JsonFrames::readMessage(channel, maxMessageBytes);
}

} // namespace tolvane::NativeMessaging
