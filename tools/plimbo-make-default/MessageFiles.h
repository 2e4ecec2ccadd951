// What the default character says: the message table that the viewer reads
// beside the data file (code page 932) and "message.xml" (UTF-8) with its
// message sequences and the list that random actions choose from.
#pragma once

#include <string>

#include "Character.h"

namespace plimbo::makedefault {

std::string messageTable(const Character& character);
std::string messageXml(const Character& character);

}  // namespace plimbo::makedefault
