#pragma once
// The SOAP header classes. Each writes every one of its fields, always and in
// a fixed order, as a direct child of the SOAP Header element, each element
// with xmlns="Tessaline.MTOM.Documentation". Integers as decimal digits,
// floats in the locale-free form of Soap::FloatText, strings escaped by the
// XML writer. Fields are plain public members; a new header holds 0 and "".
#include "soap/Rio.h"

#include <QString>

namespace SoapHeaderText {
inline const QString kNamespace = QStringLiteral("Tessaline.MTOM.Documentation");
}

namespace MTOMClientLibrary {

class T_KEY_HEADER_ATACHMENT : public TSOAPHeader {
public:
    int EMPRESA = 0;
    QString GUID;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_DETAIL_ATACHMENT : public TSOAPHeader {
public:
    int EMPRESA = 0;
    int KEY = 0;      // the attached record's counter (RAD_CONT)
    int CURRENT = 0;  // the file's counter within the record (ADJ_CONT)
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_ATACHINFO : public TSOAPHeader {
public:
    int EMPRESA = 0;
    QString PROGRAMA;
    QString TABLA;
    QString LLAVE;
    QString ARCHIVO;  // written as the element FILE
    QString GUID;
    int TIPO = 0;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

// The key of the generic integration operations. It carries credentials
// when filled (USUARIO, PASSWORD): they go only into the header of the call.
class T_KEY_HEADER : public TSOAPHeader {
public:
    int EMPRESA = 0;
    int EMPLEADO = 0;
    int REGISTRO = 0;
    QString PROGRAMA;
    int TIPOLOGIA = 0;
    int PID = 0;
    QString USUARIO;
    QString PASSWORD;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_DocuWare : public TSOAPHeader {
public:
    int Empresa = 0;
    double Documento = 0;  // the owner's identification number
    QString Usuario;
    int Flujo = 0;
    QString GUID;
    QString Nombre;  // the file name
    int Tipo = 0;    // document type
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

}  // namespace MTOMClientLibrary

namespace HTTPRIOClientLibrary {
// This unit's twin of the generic key: the same elements in the same order.
using T_KEY_HEADER = MTOMClientLibrary::T_KEY_HEADER;
}  // namespace HTTPRIOClientLibrary

namespace IntegrationClientLibrary {

class T_KEY_ORFEO : public TSOAPHeader {
public:
    int Empresa = 0;
    double Identificacion = 0;
    QString Usuario;
    int Flujo = 0;
    QString GUID;
    QString FileName;
    int Tipo = 0;
    int Serie = 0;
    int SubSerie = 0;
    int Dependencia = 0;
    int Continente = 0;
    int Pais = 0;
    int Departamento = 0;
    int Municipio = 0;
    int Medio = 0;  // kept for the caller's log; the service receives no element for it
    int TipoRadicado = 0;
    QString Nombre;  // written as ENOMBRE
    QString Direccion;
    QString Telefono;
    QString Mail;
    QString Apellido;
    QString Asunto;
    double Responsable = 0;
    double Radicado = 0;
    QString Cuenta;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_SEARCH_ORFEO : public TSOAPHeader {
public:
    double Radicado = 0;
    QString Expediente;
    QString Identificador;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_ORFEO_SERIAL : public TSOAPHeader {
public:
    int Empresa = 0;
    QString Usuario;
    double Identificacion = 0;
    int Tipo = 0;
    QString FileName;
    QString Guid;
    int Flujo = 0;
    QString Radicado;  // the filing number as text
    QString Expediente;
    QString Asunto;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_SEARCH_SERIAL_ORFEO : public TSOAPHeader {
public:
    QString Inicio;
    QString Fin;  // written as FINAL
    int Dependencia = 0;
    int Tipo = 0;
    int TipoRadicado = 0;
    int Serie = 0;
    int SubSerie = 0;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_SADDA : public TSOAPHeader {
public:
    int Empresa = 0;
    double Identificacion = 0;
    QString Usuario;
    int Flujo = 0;
    QString GUID;
    QString FileName;
    int Tipo = 0;
    int Serie = 0;
    int SubSerie = 0;
    int Departamento = 0;
    QString Nombre;  // written as ENOMBRE
    QString Apellido;
    QString Vencimiento;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_SEARCH_SADDA : public TSOAPHeader {
public:
    double Documento = 0;
    QString FileName;
    int Serie = 0;
    int SubSerie = 0;
    int Departamento = 0;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

class T_KEY_ENTERONLINE : public TSOAPHeader {
public:
    int Empresa = 0;
    double Identificacion = 0;
    QString Usuario;
    int Flujo = 0;
    QString GUID;
    QString FileName;
    QString Tipo;
    QString Codigo;
    QString Container;
    QString Transaction;
    int IdTipo = 0;
    int DocType = 0;
    QString DocName;
    QString Negocio;
    QString Evento;
    void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const override;
};

}  // namespace IntegrationClientLibrary
