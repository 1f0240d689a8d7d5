/*
 * Links each thread's live watches into a stack through their outer pointers.
 */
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
    // Right only when watches end in the reverse order of their creation, as locals do.
    innermost = m_outer;
}

void FallbackWatch::note(const QString& member)
{
    for (FallbackWatch* watch = innermost; watch; watch = watch->m_outer) {
        if (watch->m_count++ == 0)
            watch->m_firstMember = member;
    }
}

} // namespace tolvane
