#pragma once

namespace tolvane {

// The simulated penalty payment of the penalty dialog. The method only selects a chip.
enum class PayMethod { Wechat, Alipay };
enum class PayState { Idle, Processing, Success, Fail };

// About 70 % of simulated payments succeed; a draw of exactly 0.3 fails.
inline bool paymentSucceeds(double draw)
{
    return draw > 0.3;
}

} // namespace tolvane
