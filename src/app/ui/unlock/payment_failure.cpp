/*
 * Holds the texts for a failed payment in one place and announces both joined into one message, so
 * they are heard together.
 */
#include "ui/unlock/payment_failure.h"

#include "ui/kit/announcement.h"
#include "ui/unlock/unlock_challenge_fields.h"

namespace tolvane::PaymentFailure {

QString headline()
{
    return QStringLiteral("支付失败");
}

QString advice()
{
    return QStringLiteral("支付未完成，请重试或更换支付方式。");
}

void tell(QWidget* near)
{
    Announcement::say(near, UnlockChallengeFields::told({headline(), advice()}));
}

} // namespace tolvane::PaymentFailure
