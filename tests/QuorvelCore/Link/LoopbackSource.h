#pragma once

#include <QHostAddress>
#include <QString>

namespace Quorvel::LinkTest {

// A peer's address on loopback by its last digit: 2 is 127.0.0.2.
inline QHostAddress source(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

} // namespace Quorvel::LinkTest
