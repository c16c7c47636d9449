#pragma once
// Everything a form's code needs from the window toolkit.

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/Form.h"
#include "ui/Layout.h"
#include "ui/Types.h"
