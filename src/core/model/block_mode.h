#pragma once

#include "base/enum_cases.h"

#include <QString>

namespace tolvane {

// How strictly a session blocks; where several modes apply, the strictest wins.
enum class BlockMode { Exit, Frozen };

template <>
struct EnumCases<BlockMode> {
    static constexpr EnumTable<BlockMode, 2> values{{{BlockMode::Exit, "exit"}, {BlockMode::Frozen, "frozen"}}};
};

inline QString label(BlockMode mode)
{
    return mode == BlockMode::Exit ? QStringLiteral("退出") : QStringLiteral("冻结");
}

inline int strictness(BlockMode mode)
{
    return mode == BlockMode::Exit ? 1 : 2;
}

} // namespace tolvane
