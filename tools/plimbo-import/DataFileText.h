// Writes an imported character as data-file text (plain; the caller
// scrambles it) and its companion files: the message table with the
// greeting and "message.xml".
#pragma once

#include <string>

#include "ImportedCharacter.h"

namespace plimbo::import {

std::string dataFileText(const ImportedCharacter& character);
std::string messageTable(const ImportedCharacter& character);
std::string messageXml(const ImportedCharacter& character);

}  // namespace plimbo::import
