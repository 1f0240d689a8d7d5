#pragma once

namespace tolvane {

// The simulated penalty payment of the penalty dialog. The method only selects a chip.
enum class PayMethod { Wechat, Alipay };
enum class PayState { Idle, Processing, Success, Fail };

} // namespace tolvane
