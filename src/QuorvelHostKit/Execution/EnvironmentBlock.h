#pragma once

#include <QMutex>

#include <memory>
#include <vector>

namespace Quorvel {

class ProgramEnvironment;

// The environment handed to every program the host starts, built from this process's
// environment by childEnvironment(). Building it copies every variable; a status check that runs
// every few seconds would spend more on that than on starting its program, so the block is kept
// and built again only when the environment changed (setenv and unsetenv always change the
// entries of environ).
class EnvironmentBlock {
public:
    // The block for the current environment. A block is never changed: one still being handed to
    // a program stays whole when the environment changes meanwhile.
    std::shared_ptr<const ProgramEnvironment> current();

private:
    // Whether the block was built from exactly these entries of an environ-style list.
    bool isBuiltFrom(const char *const *own) const;

    QMutex m_mutex;
    std::vector<const char *> m_source;
    std::shared_ptr<const ProgramEnvironment> m_block;
};

} // namespace Quorvel
