#pragma once

#include <QByteArrayList>

#include <vector>

namespace Quorvel {

// One environment for programs, as an envp array over entries it owns. Never changed once built,
// so programs started on any thread may share it.
class ProgramEnvironment {
public:
    explicit ProgramEnvironment(QByteArrayList entries);
    ProgramEnvironment(const ProgramEnvironment &) = delete;
    ProgramEnvironment &operator=(const ProgramEnvironment &) = delete;

    char *const *envp() const { return m_pointers.data(); }

private:
    QByteArrayList m_entries;
    std::vector<char *> m_pointers;
};

} // namespace Quorvel
