-- "RECORD.db" and its empty template "RECORDNULL.db": the operation log.
CREATE TABLE RECORD (recordtime TEXT, recordpassword TEXT, remarks TEXT);
