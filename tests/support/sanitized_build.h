#pragma once

namespace tolvane::test {

// Whether this build (and so every executable a test starts) runs under AddressSanitizer. Its runtime needs
// descriptors of its own (a pipe to probe memory) and reports false errors in a process without any, so a
// test that leaves a process none is for the plain build.
constexpr bool sanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace tolvane::test
