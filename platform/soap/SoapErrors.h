#pragma once
// Errors of the SOAP client. Transport failures, HTTP status errors and
// unreadable answers raise ESOAPHTTPException; a SOAP Fault answered by the
// service raises ERemotableException with the fault's text. Neither ever
// carries a request's envelope or header values.
#include "Exceptions.h"

VESTREL_EXCEPTION(ESOAPHTTPException, Exception)
VESTREL_EXCEPTION(ERemotableException, Exception)
