#include "base/keyed_reader.h"

namespace tolvane {
namespace {

thread_local FallbackWatch* innermost = nullptr;

} // namespace

FallbackWatch::FallbackWatch()
    : m_outer(innermost)
{
    innermost = this;
}

FallbackWatch::~FallbackWatch()
{
    innermost = m_outer;
}

void FallbackWatch::note()
{
    for (FallbackWatch* watch = innermost; watch; watch = watch->m_outer)
        ++watch->m_count;
}

} // namespace tolvane
