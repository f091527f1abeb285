#pragma once

#include "QuorvelWidgets/StatusColors.h"

#include <QMetaType>

// A status tone as a table column, declared once for every test of the program.
Q_DECLARE_METATYPE(Quorvel::StatusTone)
