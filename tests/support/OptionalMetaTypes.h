#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Optional Qt and standard values as test data: declared once for every test of a program.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
