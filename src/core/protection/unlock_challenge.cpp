#include "protection/unlock_challenge.h"

#include <algorithm>
#include <cmath>

#include <QRandomGenerator>
#include <QStringList>

namespace tolvane {
namespace {

// Lower case, split at every white-space character, joined by one space, canonically composed.
QString normalizedPhrase(const QString& text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text.toLower()) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces.join(u' ').normalized(QString::NormalizationForm_C);
}

} // namespace

UnlockChallenge::UnlockChallenge(const UnlockPolicy& policy, double startedAt, std::optional<QString> phrase)
    : policy(policy.normalized())
    , startedAt(startedAt)
{
    this->phrase = phrase ? std::move(*phrase) : makePhrase(this->policy.textWords);
}

QString UnlockChallenge::makePhrase(qint64 words)
{
    const qint64 count = std::min<qint64>(std::max<qint64>(words, 3), 30);
    QStringList list = UnlockConstants::words();
    std::shuffle(list.begin(), list.end(), *QRandomGenerator::system());
    return list.mid(0, count).join(u' ');
}

bool UnlockChallenge::requiresMechanism(UnlockMechanism mechanism) const
{
    return std::find(policy.mechanisms.begin(), policy.mechanisms.end(), mechanism) != policy.mechanisms.end();
}

double UnlockChallenge::remainingDelay(double now) const
{
    if (!requiresMechanism(UnlockMechanism::Delay))
        return 0;
    return std::max(0.0, double(policy.delaySeconds) - (now - startedAt));
}

bool UnlockChallenge::delayElapsed(double now) const
{
    return remainingDelay(now) <= 0;
}

bool UnlockChallenge::submitText(const QString& text)
{
    if (!requiresMechanism(UnlockMechanism::Text))
        return true;
    if (normalizedPhrase(text) != normalizedPhrase(phrase))
        return false;
    textSatisfied = true;
    return true;
}

void UnlockChallenge::markPasswordSatisfied()
{
    passwordSatisfied = true;
}

bool UnlockChallenge::isComplete(double now) const
{
    if (requiresMechanism(UnlockMechanism::Password) && !passwordSatisfied)
        return false;
    if (requiresMechanism(UnlockMechanism::Text) && !textSatisfied)
        return false;
    if (requiresMechanism(UnlockMechanism::Delay))
        return delayElapsed(now);
    return true;
}

QString UnlockChallenge::describe(double now) const
{
    QStringList parts;
    if (requiresMechanism(UnlockMechanism::Password) && !passwordSatisfied)
        parts.append(QStringLiteral("输入解锁密码"));
    if (requiresMechanism(UnlockMechanism::Text) && !textSatisfied)
        parts.append(QStringLiteral("抄写解锁短语"));
    if (requiresMechanism(UnlockMechanism::Delay)) {
        const double remaining = remainingDelay(now);
        if (remaining > 0)
            parts.append(QStringLiteral("等待 %1 秒").arg(qint64(std::ceil(remaining))));
        else
            parts.append(QStringLiteral("等待已结束"));
    }
    if (parts.isEmpty())
        return QStringLiteral("可以解除");
    return QStringLiteral("还需：") + parts.join(QStringLiteral(" · "));
}

} // namespace tolvane
