-- Demo and test data. The attachment contents (GN_ADJFI.ADJ_FILE) are small
-- PDF documents that the database opener writes after this script runs.
-- GN_WEBSE addresses point at the services' default loopback ports; the demo
-- script rewrites WES_URLU once it knows the ports its peers picked.

INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR, DIR_EMPR, TEL_EMPR, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 'CORV', 'Corvane Servicios S.A.', 900123456, 1, 'Calle 10 # 20-30, Bogota', '6011234567', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (2, 'ANDI', 'Andina de Personal Ltda.', 800654321, 1, 'Carrera 7 # 45-12, Medellin', '6047654321', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (3, 'PACI', 'Pacifico Talento S.A.S.', 901777888, 1, 'Avenida 3N # 8-20, Cali', '6025550000', 'ADMIN', '2025-01-15 08:00:00', 'A');

INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, COD_EMPL, COD_LANG, USU_MBOX, PAS_MBOX, TIP_USUA, PER_USUA, BLO_USUA, MEN_BLOQ, RES_LOGI, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  ('ADMIN',    'Administrador del Sistema', 1001, 0, 'admin@corvane.test',    NULL, 'D', 'SS', 'N', NULL, 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('CONSULTA', 'Usuario de Consulta',       1002, 1, 'consulta@corvane.test', NULL, 'C', 'SN', 'N', NULL, 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('AUDITOR',  'Auditor Interno',           2001, 2, 'auditor@corvane.test',  NULL, 'A', 'SS', 'N', NULL, 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('MENU',     'Usuario por Menu',          NULL, 0, NULL,                    NULL, 'C', 'SS', 'N', NULL, 2, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('BLOQUEO',  'Usuario Bloqueado',         NULL, 0, NULL,                    NULL, 'C', 'SS', 'S', 'Usuario bloqueado por el administrador', 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('SINPERM',  'Usuario sin Permisos',      NULL, 0, NULL,                    NULL, 'C', '',   'N', NULL, 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('SINEMPR',  'Usuario sin Empresas',      NULL, 0, NULL,                    NULL, 'C', 'SS', 'N', NULL, 0, 'ADMIN', '2025-01-15 08:00:00', 'A'),
  ('FALLA',    'Usuario con Fallo',         NULL, 0, NULL,                    NULL, 'C', 'SS', 'N', 'Clave de acceso vencida', 1, 'ADMIN', '2025-01-15 08:00:00', 'A');

INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES
  ('ADMIN', 1), ('ADMIN', 2), ('ADMIN', 3),
  ('CONSULTA', 1), ('CONSULTA', 2),
  ('AUDITOR', 2),
  ('MENU', 1),
  ('BLOQUEO', 1),
  ('SINPERM', 1),
  ('FALLA', 1);

INSERT INTO GN_PROGR (PRO_CODI, NOM_PROG) VALUES
  ('KVestrel', 'Transferencia de Archivos'),
  ('NMEMPLE',  'Hoja de Vida de Empleados'),
  ('BIEMPDO',  'Documentos del Empleado'),
  ('RLASPIR',  'Aspirantes');

INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX, BDE_MOTO, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 'M',   'http://127.0.0.1:61887/SMTOMServiceManager.svc',    'N', 'PG', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (1, 'G',   'http://127.0.0.1:52057/SHTTPRIOServiceManager.svc', 'N', 'PG', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (2, 'M',   'http://127.0.0.1:61887/SMTOMServiceManager.svc',    'N', 'PG', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (2, 'G',   'http://127.0.0.1:51124/SHTTPRIOServiceController.svc', 'S', 'PG', 'ADMIN', '2025-01-15 08:00:00', 'A'),
  (1, 'EML', 'http://127.0.0.1:61900/KWsQuilm.svc',               'N', 'PG', 'ADMIN', '2025-01-15 08:00:00', 'A');

INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES
  ('KVESTREL', 'GDOCLOG'), ('KVESTREL', 'GDOCMAX');

INSERT INTO GN_DIGIF (COD_VARI, EMP_VARI, PAI_VARI, DES_VARI, VAL_VARI) VALUES
  ('GDOCLOG', 0, 0, 'Registrar transferencias', 'S'),
  ('GDOCMAX', 1, 0, 'Maximo de archivos por envio', '20');

INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, DIR_RESI, TEL_RESI, BOX_MAIL, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1001, 'Juan Carlos', 'Perez Rojas',  'Calle 45 # 12-10', '3001112233', 'jperez@corvane.test', '5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61', 'ADMIN', '2025-02-01 09:00:00', 'A'),
  (1, 1002, 'Ana Maria',   'Gomez Suarez', 'Carrera 9 # 3-40', '3004445566', 'agomez@corvane.test', NULL, 'ADMIN', '2025-02-01 09:00:00', 'A'),
  (1, 1003, 'Luis',        'Nunez Pardo',  'Diagonal 5 # 1-2', '3007778899', NULL, NULL, 'ADMIN', '2025-02-01 09:00:00', 'A'),
  (2, 2001, 'Marta',       'Lopez Diaz',   'Calle 80 # 15-5',  '3010001122', 'mlopez@andina.test', NULL, 'ADMIN', '2025-02-01 09:00:00', 'A');

INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, IND_ACTI, FEC_INGR) VALUES
  (1, 1001, 1, 'A', '2020-03-01'),
  (1, 1002, 1, 'A', '2021-07-15'),
  (1, 1003, 1, 'I', '2019-01-10'),
  (2, 2001, 1, 'A', '2022-05-02');

INSERT INTO BI_DOCUM (COD_EMPR, COD_DOCU, NOM_DOCU) VALUES
  (1, 1, 'Cedula de Ciudadania'),
  (1, 2, 'Hoja de Vida'),
  (1, 3, 'Certificado Laboral'),
  (2, 1, 'Cedula de Ciudadania');

INSERT INTO BI_EMPDO (COD_EMPR, COD_EMPL, COD_DOCU, NUM_DOCU, FEC_EXPE, FEC_VENC, OBS_ERVA, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1001, 1, 'CC1001', '2010-05-20', '2026-03-05', 'Documento de identidad', '9C1D2E3F-4A5B-4C6D-8E7F-A1B2C3D4E5F6', 'ADMIN', '2025-02-01 09:00:00', 'A'),
  (1, 1002, 2, 'HV1002', '2021-07-01', NULL, 'Hoja de vida', NULL, 'ADMIN', '2025-02-01 09:00:00', 'A');

INSERT INTO RL_EMPLE (COD_EMPR, COD_EMPL, COD_ASPI, NOM_EMPL, APE_EMPL, DIR_RESI, TEL_RESI, BOX_MAIL, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 5001, 5001, 'Pedro',  'Ramirez Castro', 'Calle 1 # 1-1', '3120000001', 'pramirez@mail.test', 'ADMIN', '2025-03-01 10:00:00', 'A'),
  (1, 5002, 5002, 'Sofia',  'Torres Mejia',   'Calle 2 # 2-2', '3120000002', NULL, 'ADMIN', '2025-03-01 10:00:00', 'A');

INSERT INTO GN_GRSEL (COD_EMPR, COD_GRSE, DES_GRSE) VALUES
  (1, 'GS01', 'Convocatoria Analistas 2025');

INSERT INTO SL_REQPE (COD_EMPR, COD_GRSE, COD_REQS, COD_CARP, NOM_CARG) VALUES
  (1, 'GS01', 'RQ0001', 'AN01', 'Analista de Nomina');

INSERT INTO SL_INCOA (COD_EMPR, COD_GRSE, COD_REQS, COD_ASPI) VALUES
  (1, 'GS01', 'RQ0001', 5001),
  (1, 'GS01', 'RQ0001', 5002);

INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1, 'BI_EMPLE', 'NMEMPLE', '1_1001',             '5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61', 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 2, 'BI_EMPDO', 'BIEMPDO', '1_1001_1_CC1001',    '9C1D2E3F-4A5B-4C6D-8E7F-A1B2C3D4E5F6', 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 3, 'RL_EMPLE', 'RLASPIR', '1_5001',             NULL,                                   'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 4, 'BI_EMPLE', 'NMEMPLE', '1_9999',             NULL,                                   'ADMIN', '2025-04-01 11:00:00', 'A'),
  (2, 1, 'BI_EMPLE', 'NMEMPLE', '2_2001',             NULL,                                   'ADMIN', '2025-04-01 11:00:00', 'A');

INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU, UPL_INTF, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1, 1, 'contrato_1001.pdf',      'D4A1B2C3-0001-4000-8000-000000000001', 2, NULL, 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 1, 2, 'certificado_1001.pdf',   'D4A1B2C3-0002-4000-8000-000000000002', 3, 'S',  'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 2, 1, 'cedula_1001.pdf',        'D4A1B2C3-0003-4000-8000-000000000003', 1, NULL, 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 3, 1, 'hoja_vida_5001.pdf',     NULL,                                   2, NULL, 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (1, 4, 1, 'huerfano_9999.pdf',      NULL,                                   2, NULL, 'ADMIN', '2025-04-01 11:00:00', 'A'),
  (2, 1, 1, 'contrato_2001.pdf',      'D4A1B2C3-0004-4000-8000-000000000004', 2, NULL, 'ADMIN', '2025-04-01 11:00:00', 'A');

INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA)
  SELECT COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA FROM GN_ADJUN;

INSERT INTO NM_TEENT (COD_EMPR, IDE_EVEN, NMB_EVEN, COD_EVEN, NEG_EVEN, DES_EVEN) VALUES
  (1, 1, 'Ingreso de Personal', 'ING', 'Talento Humano', 'Documentos de ingreso');

INSERT INTO NM_PTEEN (COD_EMPR, IDE_EVEN, COD_PROG) VALUES (1, 1, 'NMEMPLE');
INSERT INTO NM_DDTEE (COD_EMPR, IDE_EVEN, COD_DOCU) VALUES (1, 1, 2);

INSERT INTO GN_ASUDK (COD_EMPR, RMT_ASOC, USU_DOCU, COD_USUA, USU_SISO, IND_ACTI) VALUES
  (1, 1, 'dw_admin', 'ADMIN', 'S', 'A');

INSERT INTO GN_DTDTL (COD_EMPR, RMT_ASOC, COD_DIVI, NOM_DIVI) VALUES
  (1, 1, 10, 'Gestion Humana');

INSERT INTO GN_TIDTL (COD_EMPR, RMT_ASOC, RMT_TIPO, COD_DIVI, COD_RTIP, COD_TIPO, NOM_TIPO, IND_ACTI, CON_FISI, CON_DIGI) VALUES
  (1, 1, 1, 10, 1, 100, 'Contratos', 'A', 'N', 'S'),
  (1, 1, 2, 10, 1, 200, 'Certificados', 'A', 'N', 'S');

-- Attachments of the transfer module's trees: origin tables with COD_ASPI
-- (SL_ENTRE) and COD_REPO (NM_NOVED), a table without a person column, an
-- unknown table, a GUID without its owner row, and the owner index.
INSERT INTO GN_PROGR (PRO_CODI, NOM_PROG) VALUES
  ('SLENTRE', 'Entrevistas de Seleccion'),
  ('NMNOVED', 'Novedades de Nomina'),
  ('GNEMPRE', 'Datos de la Empresa'),
  ('XXANTIG', 'Programa Retirado');

INSERT INTO SL_ENTRE (COD_EMPR, COD_ASPI, NRO_ENTR, FEC_ENTR, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 5002, 1, '2025-03-10', 'E5E5E5E5-0005-4000-8000-000000000005', 'ADMIN', '2025-03-10 10:00:00', 'A');

INSERT INTO NM_NOVED (COD_EMPR, NRO_NOVE, COD_REPO, DES_NOVE, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 7, 1003, 'Incapacidad medica', 'ADMIN', '2025-03-12 10:00:00', 'A');

INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 5, 'SL_ENTRE', 'SLENTRE', '1_5002_1', 'E5E5E5E5-0005-4000-8000-000000000005', 'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 6, 'NM_NOVED', 'NMNOVED', '1_7',      NULL,                                   'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 7, 'GN_EMPRE', 'GNEMPRE', '1',        NULL,                                   'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 8, 'XX_ANTIG', 'XXANTIG', '1_1001',   NULL,                                   'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 9, 'BI_EMPLE', 'NMEMPLE', '1_1002',   'F9F9F9F9-0009-4000-8000-000000000009', 'ADMIN', '2025-04-02 11:00:00', 'A');

INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU, UPL_INTF, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 5, 1, 'C:\Entrevistas\entrevista_5002.pdf', 'D4A1B2C3-0005-4000-8000-000000000005', 2, NULL, 'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 6, 1, 'incapacidad_1003.pdf',               'D4A1B2C3-0006-4000-8000-000000000006', 1, NULL, 'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 7, 1, 'rut_empresa.pdf',                    'D4A1B2C3-0007-4000-8000-000000000007', 3, NULL, 'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 8, 1, 'antiguo_1001.pdf',                   'D4A1B2C3-0008-4000-8000-000000000008', 3, NULL, 'ADMIN', '2025-04-02 11:00:00', 'A'),
  (1, 9, 1, 'sin_titular.pdf',                    'D4A1B2C3-0009-4000-8000-000000000009', 2, NULL, 'ADMIN', '2025-04-02 11:00:00', 'A');

INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA)
  SELECT COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA FROM GN_ADJUN
   WHERE COD_EMPR = 1 AND RAD_CONT BETWEEN 5 AND 9;

-- Indexed owners: the employee 1001 (the applicant 5001 is found by the scan).
INSERT INTO GN_IADJU (COD_EMPR, RAD_CONT, KEY_INDX) VALUES
  (1, 1, 1001), (1, 2, 1001);

-- A second event type, without document types.
INSERT INTO NM_TEENT (COD_EMPR, IDE_EVEN, NMB_EVEN, COD_EVEN, NEG_EVEN, DES_EVEN) VALUES
  (1, 2, 'Retiro de Personal', 'RET', 'Talento Humano', 'Documentos de retiro');
INSERT INTO NM_PTEEN (COD_EMPR, IDE_EVEN, COD_PROG) VALUES (1, 2, 'NMNOVED'), (1, 1, 'SLENTRE');

-- A second selection group.
INSERT INTO GN_GRSEL (COD_EMPR, COD_GRSE, DES_GRSE) VALUES
  (1, 'GS02', 'Convocatoria Auxiliares 2025');
INSERT INTO SL_REQPE (COD_EMPR, COD_GRSE, COD_REQS, COD_CARP, NOM_CARG) VALUES
  (1, 'GS02', 'RQ0002', 'AX01', 'Auxiliar Administrativo');
INSERT INTO SL_INCOA (COD_EMPR, COD_GRSE, COD_REQS, COD_ASPI) VALUES
  (1, 'GS02', 'RQ0002', 5002);

-- Orfeo catalogues: media, filing types (3 is the internal filing the module
-- files under), one continent with its countries, departments and
-- municipalities, and three dependencies with their documentary series,
-- sub-series and document types.
INSERT INTO orfeo_trd_medios (mrec_codi, mrec_desc) VALUES
  (1, 'Correo Certificado'), (2, 'Correo Electrónico'), (3, 'Entrega Personal');

INSERT INTO orfeo_trd_tiposrads (sgd_trad_codigo, sgd_trad_descr) VALUES
  (1, 'Salida'), (2, 'Entrada'), (3, 'Memorando Interno');

INSERT INTO orfeo_divipola_continentes (id_cont, nombre_cont) VALUES (1, 'América');

INSERT INTO orfeo_divipola_paises (id_pais, id_cont, nombre_pais) VALUES
  (170, 1, 'Colombia'), (218, 1, 'Ecuador');

INSERT INTO orfeo_divipola_departamentos (dpto_codi, dpto_nomb, id_cont, id_pais) VALUES
  (11, 'Bogotá D.C.', 1, 170), (5, 'Antioquia', 1, 170), (76, 'Valle del Cauca', 1, 170), (17, 'Pichincha', 1, 218);

INSERT INTO orfeo_divipola_externos (id_cont, nombre_cont, id_pais, nombre_pais, dpto_codi, dpto_nomb, muni_codi, muni_nomb, activa) VALUES
  (1, 'América', 170, 'Colombia', 11, 'Bogotá D.C.',     1,  'Bogotá',   1),
  (1, 'América', 170, 'Colombia', 5,  'Antioquia',       1,  'Medellín', 1),
  (1, 'América', 170, 'Colombia', 5,  'Antioquia',       88, 'Bello',    1),
  (1, 'América', 170, 'Colombia', 76, 'Valle del Cauca', 1,  'Cali',     1),
  (1, 'América', 218, 'Ecuador',  17, 'Pichincha',       1,  'Quito',    1);

INSERT INTO orfeo_trd_dependencias (depe_codi, depe_nomb, dep_sigla, depe_codi_padre, dep_direccion, depe_estado) VALUES
  (100, 'Gestión Humana',  'GH', NULL, 'Calle 10 # 20-30, piso 2', 1),
  (200, 'Jurídica',        'JU', NULL, 'Calle 10 # 20-30, piso 3', 1),
  (300, 'Archivo Central', 'AC', 100,  'Calle 10 # 20-30, sótano', 1);

INSERT INTO orfeo_trd_series (sgd_srd_codigo, sgd_srd_descrip) VALUES
  (10, 'Historias Laborales'), (20, 'Contratos'), (30, 'Actas');

INSERT INTO orfeo_trd_relaciones (sgd_mrd_codigo, depe_codi, sgd_srd_codigo, sgd_sbrd_version, sgd_tprd_version) VALUES
  (1, 100, 10, 1, 1), (2, 100, 20, 1, 1), (3, 200, 20, 1, 1), (4, 300, 30, 1, 1);

INSERT INTO orfeo_trd_externos (sgd_mrd_codigo, depe_codi, depe_nomb, dep_sigla, depe_estado, sgd_srd_codigo, sgd_srd_descrip,
                                sgd_sbrd_codigo, sgd_sbrd_descrip, sgd_tpr_codigo, sgd_tpr_descrip) VALUES
  (1, 100, 'Gestión Humana',  'GH', 1, 10, 'Historias Laborales', 1, 'Hojas de Vida',           1, 'Hoja de Vida'),
  (1, 100, 'Gestión Humana',  'GH', 1, 10, 'Historias Laborales', 1, 'Hojas de Vida',           2, 'Certificado Laboral'),
  (1, 100, 'Gestión Humana',  'GH', 1, 10, 'Historias Laborales', 2, 'Afiliaciones',            3, 'Afiliación EPS'),
  (2, 100, 'Gestión Humana',  'GH', 1, 20, 'Contratos',           3, 'Contratos Laborales',     4, 'Contrato de Trabajo'),
  (3, 200, 'Jurídica',        'JU', 1, 20, 'Contratos',           4, 'Contratos de Prestación', 5, 'Contrato de Servicios'),
  (4, 300, 'Archivo Central', 'AC', 1, 30, 'Actas',               5, 'Actas de Comité',         6, 'Acta');

-- Filings already made for company 1, with their filed documents.
INSERT INTO GN_RGORF (ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, ADJ_GUID, COD_EMPR, RAD_DOCU, RAD_ASUN, EXP_DOCU, IDE_RESP,
                      TIP_DOCU, SER_ORFE, SUB_ORFE, DEP_ORFE, CON_ORFE, PAI_ORFE, DTO_ORFE, MPI_ORFE, FEC_TRAN, CUE_NTAI, RAD_ASOC) VALUES
  ('ADMIN', '2025-05-06 09:30:00', 'A', 0, NULL, 1, 20250000101, '1_Hoja de Vida_1001_Perez Rojas Juan Carlos', 'EXP-20250000101',
   1001, 1, 10, 1, 100, 1, 170, 11, 1, '2025-05-06 09:30:00', NULL, NULL),
  ('ADMIN', '2025-05-20 14:00:00', 'A', 0, NULL, 1, 20250000102, '4_Contrato de Trabajo_1002_Gomez Suarez Ana Maria', 'EXP-20250000102',
   1002, 4, 20, 3, 100, 1, 170, 5, 1, '2025-05-20 14:00:00', NULL, NULL),
  ('ADMIN', '2025-06-02 10:15:00', 'A', 0, NULL, 1, 20250000201, '5_Contrato de Servicios_1003_Nunez Pardo Luis', 'EXP-20250000201',
   1003, 5, 20, 4, 200, 1, 170, 76, 1, '2025-06-02 10:15:00', NULL, NULL);

INSERT INTO GN_LGORF (COD_EMPR, RMT_LOGE, RAD_DOCU, EXP_DOCU, IDE_ORFE, ADJ_GUID, NOM_FILE, IDE_RESP, COD_USUA,
                      TIP_DOCU, SER_ORFE, SUB_ORFE, DEP_ORFE, CON_ORFE, PAI_ORFE, DTO_ORFE, MPI_ORFE, FEC_TRAN, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1, 20250000101, 'EXP-20250000101', 'ORF-20250000101-1', NULL, 'hoja_vida_1001.pdf', 1001, 'ADMIN',
   1, 10, 1, 100, 1, 170, 11, 1, '2025-05-06 09:30:00', 'ADMIN', '2025-05-06 09:30:00', 'A'),
  (1, 2, 20250000102, 'EXP-20250000102', 'ORF-20250000102-1', NULL, 'contrato_1002.pdf', 1002, 'ADMIN',
   4, 20, 3, 100, 1, 170, 5, 1, '2025-05-20 14:00:00', 'ADMIN', '2025-05-20 14:00:00', 'A');

-- SADDA departments (the same code in two companies) and the series of the
-- document types; type 3 of company 1 has no series.
INSERT INTO GN_DESAD (COD_EMPR, COD_DEPA, NOM_DEPA, IND_ACTI) VALUES
  (1, 10, 'Gestion Humana', 'S'),
  (1, 20, 'Nomina', 'S'),
  (2, 10, 'Administracion', 'S'),
  (2, 30, 'Contabilidad', 'S');
INSERT INTO GN_RSDSA (COD_EMPR, COD_DOCU, COD_SEDC, COD_SUDC, NOM_SEDC, NOM_SUDC) VALUES
  (1, 1, 100, 110, 'Historias Laborales', 'Documentos de Identidad'),
  (1, 2, 100, 120, 'Historias Laborales', 'Hojas de Vida'),
  (2, 1, 200, 210, 'Expedientes', 'Identificacion');

-- Consecutives of company 1: one running number (P), one per year (A), one per
-- month (M) with a maximum; document 5 has none, document 6 an odd period letter.
INSERT INTO GN_CONSE (COD_EMPR, COD_CONS, NOM_CONS, PER_CONS, NUM_CONS) VALUES
  (1, 10, 'Consecutivo único', 'P', 41),
  (1, 20, 'Consecutivo anual', 'A', 0),
  (1, 30, 'Consecutivo mensual', 'M', 0),
  (1, 40, 'Consecutivo sin periodo', 'X', 0);
INSERT INTO GN_PERCO (COD_EMPR, COD_CONS, ANO_PERI, MES_PERI, NUM_CONS, MAX_CONS) VALUES
  (1, 20, 2026, 0, 7, 0),
  (1, 30, 2026, 3, 99, 100),
  (1, 30, 2026, 4, 101, 100);
INSERT INTO GN_DOCUM (COD_EMPR, COD_DOCU, NOM_DOCU, CON_LINE, COD_CONS) VALUES
  (1, 1, 'Contrato', 'S', 10),
  (1, 2, 'Certificado anual', 'S', 20),
  (1, 3, 'Acta mensual', 'S', 30),
  (1, 4, 'Oficio', 'N', 10),
  (1, 5, 'Sin consecutivo', 'S', 99),
  (1, 6, 'Periodo desconocido', 'S', 40);
