#pragma once

#include <vector>

namespace tolvane {

// A few open descriptors held back while there are plenty, to be given up when the process has used
// all others: the work in hand (a log line, a file written aside and renamed, the sanitizers' own checks)
// still finds descriptors then.
class DescriptorReserve {
public:
    explicit DescriptorReserve(int count);
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

    // Opens what is missing of the reserve; whether it is whole.
    bool fill();
    void release();

private:
    const int m_count;
    std::vector<int> m_held;
};

} // namespace tolvane
