#pragma once
// Errors of the SOAP client. Transport failures, HTTP status errors and
// unreadable answers raise ESOAPHTTPException; a SOAP Fault answered by the
// service raises ERemotableException with the fault's text. When the request
// went out and no readable answer came back (time-out, connection lost
// mid-answer, a success status whose body cannot be read) the service may
// have done the work: ESOAPOutcomeUnknown says so. Neither ever
// carries a request's envelope or header values.
#include "core/Exceptions.h"

VESTREL_EXCEPTION(ESOAPHTTPException, Exception)
VESTREL_EXCEPTION(ERemotableException, Exception)
VESTREL_EXCEPTION(ESOAPOutcomeUnknown, ESOAPHTTPException)
