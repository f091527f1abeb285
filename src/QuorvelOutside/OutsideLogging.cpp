/*
 * Defines the lcOutside logging category, which shows info messages and above by default.
 */
#include "QuorvelOutside/OutsideLogging.h"

Q_LOGGING_CATEGORY(lcOutside, "Quorvel.Outside", QtInfoMsg)
