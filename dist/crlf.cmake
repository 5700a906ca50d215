# cmake -DIN=FILE -DOUT=FILE -P crlf.cmake: IN with every line ended by CRLF,
# as DOS reads text.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
