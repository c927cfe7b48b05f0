<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>TStatusText</name>
    <message numerus="yes">
        <source>%Ln new piece(s)</source>
        <translation>
            <numerusform>%Ln new piece</numerusform>
            <numerusform>%Ln new pieces</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvel::TBatchFetchFlow</name>
    <message numerus="yes">
        <source>Fetch %Ln piece(s) (%1) that are not on disk yet?</source>
        <translation>
            <numerusform>Fetch %Ln piece (%1) that is not on disk yet?</numerusform>
            <numerusform>Fetch %Ln pieces (%1) that are not on disk yet?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation>
            <numerusform>%Ln failed</numerusform>
            <numerusform>%Ln failed</numerusform>
        </translation>
    </message>
</context>
</TS>
