#pragma once

#include "views/tax/gstr_return_screen.h"
