/*
 * Hands the shared engine a fixed label and drops both arguments.
 */
#include "com/lumiroute/localization/LocalizationPub.h"

LocalizationPub::LocalizationPub(int, const std::string&)
    : LocalizationBase("[LocalizationPub v1.73]") {}
