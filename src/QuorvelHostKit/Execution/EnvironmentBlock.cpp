/*
 * Keeps one shared environment block for programs and builds it again through childEnvironment
 * only when environ no longer holds exactly the entry pointers it was built from.
 */
#include "QuorvelHostKit/Execution/EnvironmentBlock.h"

#include "QuorvelHostKit/Execution/ChildEnvironment.h"
#include "QuorvelHostKit/Execution/ProgramEnvironment.h"

#include <unistd.h>

namespace Quorvel {

bool EnvironmentBlock::isBuiltFrom(const char *const *own) const
{
    size_t i = 0;
    for (; own && own[i]; ++i) {
        if (i == m_source.size() || m_source[i] != own[i])
            return false;
    }
    // Equal only when environ ends exactly where the recorded list does.
    return i == m_source.size();
}

std::shared_ptr<const ProgramEnvironment> EnvironmentBlock::current()
{
    QMutexLocker lock(&m_mutex);
    if (m_block && isBuiltFrom(environ))
        return m_block;
    m_source.clear();
    for (char **entry = environ; entry && *entry; ++entry)
        m_source.push_back(*entry);
    m_block = std::make_shared<const ProgramEnvironment>(childEnvironment(environ));
    return m_block;
}

} // namespace Quorvel
