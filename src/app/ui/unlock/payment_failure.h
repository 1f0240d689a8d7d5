#pragma once

#include <QString>

class QWidget;

namespace tolvane {

// What a failed penalty payment shows, on the focus screen as on the block wall: the headline and what to do.
namespace PaymentFailure {

QString headline();
QString advice();
// Tells a screen reader, once, what the failure's page shows as it takes the place of the payment being
// settled: the focus goes to 重试 meanwhile, which says only its own name.
void tell(QWidget* near);

} // namespace PaymentFailure
} // namespace tolvane
