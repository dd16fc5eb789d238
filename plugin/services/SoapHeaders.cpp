/*
 * Writes the fields of SOAP header objects as child elements of the node the caller passes in.
 * Each ObjectToSOAP wraps that writer in a local Out and calls it once per element, so the order
 * of the statements is the order on the wire. The C++ type of a field picks the Out overload and
 * with it the text form. Element names are literals, separate from the field names, so renaming a
 * field leaves the message unchanged while moving a line or retyping a field does not. Nothing is
 * tested or skipped: an empty string or a zero is still written.
 */
#include "services/SoapHeaders.h"

#include "soap/SoapText.h"

namespace {
// The three text forms, each element in the header namespace.
struct Out {
    // A borrowed reference: an Out lives inside one ObjectToSOAP call and must not outlive the
    // writer it was built from.
    Soap::TSoapHeaderWriter& P;
    // Chosen for fields declared int. Changing such a field to double would silently move it to
    // the FloatText overload below.
    void operator()(const char* name, int v) const { P.AddChild(QLatin1String(name), Soap::IntText(v), SoapHeaderText::kNamespace); }
    void operator()(const char* name, double v) const { P.AddChild(QLatin1String(name), Soap::FloatText(v), SoapHeaderText::kNamespace); }
    // The string is handed over as it is; an empty QString still produces a call to AddChild.
    void operator()(const char* name, const QString& v) const { P.AddChild(QLatin1String(name), v, SoapHeaderText::kNamespace); }
};
}  // namespace

namespace MTOMClientLibrary {

void T_KEY_HEADER_ATACHMENT::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", EMPRESA);
    w("GUID", GUID);
}

void T_KEY_DETAIL_ATACHMENT::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", EMPRESA);
    w("KEY", KEY);
    w("CURRENT", CURRENT);
}

void T_KEY_ATACHINFO::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", EMPRESA);
    w("TABLA", TABLA);
    w("PROGRAMA", PROGRAMA);
    w("LLAVE", LLAVE);
    w("FILE", ARCHIVO);
    w("TIPO", TIPO);
    w("GUID", GUID);
}

void T_KEY_HEADER::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", EMPRESA);
    w("EMPLEADO", EMPLEADO);
    w("REGISTRO", REGISTRO);
    w("PROGRAMA", PROGRAMA);
    w("TIPOLOGIA", TIPOLOGIA);
    w("PID", PID);
    w("USUARIO", USUARIO);
    w("PASSWORD", PASSWORD);
}

void T_KEY_DocuWare::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", Empresa);
    w("USUARIO", Usuario);
    w("DOCUMENTO", Documento);
    w("GUID", GUID);
    w("FLUJO", Flujo);
    w("NOMBRE", Nombre);
    w("TIPO", Tipo);
}

}  // namespace MTOMClientLibrary

namespace IntegrationClientLibrary {

void T_KEY_ORFEO::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", Empresa);
    w("USUARIO", Usuario);
    // Identificacion is a double, so this element goes through FloatText although its value is a
    // whole number in normal use.
    w("DOCUMENTO", Identificacion);
    w("GUID", GUID);
    w("FLUJO", Flujo);
    // NOMBRE carries the file name here. The field called Nombre goes out further down as ENOMBRE,
    // so the two must not be swapped.
    w("NOMBRE", FileName);
    w("TIPO", Tipo);
    w("DEPENDENCIA", Dependencia);
    w("SERIE", Serie);
    w("SUBSERIE", SubSerie);
    w("CONTINENTE", Continente);
    w("PAIS", Pais);
    w("DEPARTAMENTO", Departamento);
    w("MUNICIPIO", Municipio);
    w("DIRECCION", Direccion);
    w("TELEFONO", Telefono);
    w("MAIL", Mail);
    w("APELLIDO", Apellido);
    w("TIPORADICADO", TipoRadicado);
    w("ENOMBRE", Nombre);
    w("ASUNTO", Asunto);
    w("RESPONSABLE", Responsable);
    w("RADICADO", Radicado);
    w("CUENTA", Cuenta);
}

void T_KEY_SEARCH_ORFEO::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("RADICADO", Radicado);
    w("EXPEDIENTE", Expediente);
    w("IDENTIFICADOR", Identificador);
}

void T_ORFEO_SERIAL::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    // Radicado is a QString in this class, so the text goes out unchanged: 0012 keeps its zeros.
    // The double of the same name in T_KEY_ORFEO could not hold them.
    w("RADICADO", Radicado);
    w("EXPEDIENTE", Expediente);
    w("IDENTIFICACION", Identificacion);
    w("USUARIO", Usuario);
    w("EMPRESA", Empresa);
    w("TIPO", Tipo);
    w("FLUJO", Flujo);
    w("GUID", Guid);
    w("NOMBRE", FileName);
    w("ASUNTO", Asunto);
}

void T_SEARCH_SERIAL_ORFEO::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("TIPORADICADO", TipoRadicado);
    w("TIPO", Tipo);
    w("INICIO", Inicio);
    w("FINAL", Fin);
    w("DEPENDENCIA", Dependencia);
    w("SUBSERIE", SubSerie);
    w("SERIE", Serie);
}

void T_KEY_SADDA::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", Empresa);
    w("USUARIO", Usuario);
    w("DOCUMENTO", Identificacion);
    w("GUID", GUID);
    w("FLUJO", Flujo);
    // As in T_KEY_ORFEO, NOMBRE is the file name and ENOMBRE, near the end, takes the field
    // Nombre.
    w("NOMBRE", FileName);
    w("TIPO", Tipo);
    w("DEPARTAMENTO", Departamento);
    w("SERIE", Serie);
    w("SUBSERIE", SubSerie);
    w("APELLIDO", Apellido);
    w("ENOMBRE", Nombre);
    w("VENCIMIENTO", Vencimiento);
}

void T_KEY_SEARCH_SADDA::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("DOCUMENTO", Documento);
    w("NOMBRE", FileName);
    w("DEPARTAMENTO", Departamento);
    w("SERIE", Serie);
    w("SUBSERIE", SubSerie);
}

void T_KEY_ENTERONLINE::ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const {
    Out w{ParentNode};
    w("EMPRESA", Empresa);
    w("DOCUMENTO", Identificacion);
    w("USUARIO", Usuario);
    w("FLUJO", Flujo);
    w("IDTIPO", IdTipo);
    // Tipo is text in this class, unlike the int of the other headers here; the numeric value
    // travels separately as IDTIPO.
    w("TIPO", Tipo);
    w("NOMBRE", FileName);
    w("CODIGO", Codigo);
    w("GUID", GUID);
    w("TRANSACTION", Transaction);
    w("CONTAINER", Container);
    w("NEGOCIO", Negocio);
    w("EVENTO", Evento);
    w("DOCNAME", DocName);
    w("DOCTYPE", DocType);
}

}  // namespace IntegrationClientLibrary
