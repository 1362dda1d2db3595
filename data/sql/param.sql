-- "PARAM.db": the parameter record (one row per key) and the region table of
-- each camera slot (one row per detection and one per region).
CREATE TABLE sysparam (name TEXT, value TEXT);
CREATE TABLE cammer0 (name TEXT, value TEXT);
CREATE TABLE cammer1 (name TEXT, value TEXT);
CREATE TABLE cammer2 (name TEXT, value TEXT);
CREATE TABLE cammer3 (name TEXT, value TEXT);
CREATE TABLE cammer4 (name TEXT, value TEXT);
CREATE TABLE cammer5 (name TEXT, value TEXT);
CREATE TABLE cammer6 (name TEXT, value TEXT);
CREATE TABLE cammer7 (name TEXT, value TEXT);
