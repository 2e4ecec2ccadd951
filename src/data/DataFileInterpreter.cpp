/*
 * Defines the interface's virtual destructor out of line; it does nothing.
 */
#include "data/DataFileInterpreter.h"

namespace plimbo {

DataFileInterpreter::~DataFileInterpreter() = default;

}  // namespace plimbo
