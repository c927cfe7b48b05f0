<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>TCatalogueListModel</name>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Genre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mem.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TErrorReport</name>
    <message>
        <source>Press Ok to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFailureText</name>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot find host %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 refused the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 closed the connection without an answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not answer in HTTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sent an answer that cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not an address that can be asked for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>looking up the name %1 took longer than %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the site sent less than %L1 bytes a second for %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy %1 refused the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot find the proxy host %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy %1 closed the connection without an answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy %1 answered %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer for %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer was cut short after %L1 of %L2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer was cut short after %L1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the site answered %1 for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> through the proxy </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer is larger than the 2 GiB a download may be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the site&apos;s pages hold no catalogue listing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the site&apos;s answer holds no archive link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive&apos;s link does not match the piece</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive&apos;s link %1 is not an http or https address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you chose to keep your catalogue of %L1 pieces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is not an LZH archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive ends inside a member or is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a member&apos;s CRC does not match</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a file could not be written in the piece&apos;s folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a member is larger than 256 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no member could be written safely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the piece&apos;s folder cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archiver was given a command it does not understand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no plain file name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMuseText</name>
    <message>
        <source>Muse needs Wine, which is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse receives a path with non-ASCII characters intact only in a Japanese locale, and none is installed; generate the ja_JP.UTF-8 locale (sudo dpkg-reconfigure locales) and play it again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wine cannot run 32-bit programs here; it needs wine32 (sudo dpkg --add-architecture i386 &amp;&amp; sudo apt update &amp;&amp; sudo apt install wine32:i386)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOrvelError</name>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to read the settings file &quot;%1&quot;; its settings are not used this time and it is left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disk full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disk quota used up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read-only file system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>part of its folder is a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>input/output error on the disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List index (%1) out of bounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory while expanding memory stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid date format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1-%2-%3 is not a valid date specification</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPaneText</name>
    <message>
        <source> [Only the first %1 bytes of this line are shown.]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Only the first %1 of %2 bytes of this line are shown.]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Only the first %1 of %2 bytes of this file are shown.]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPlayerBoxes</name>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These pieces were not fetched:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
... and %L1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OrvelPlayer is still set to its demo site, %1, and nothing answers there.

Set the address of the catalogue&apos;s site in Option &gt; Site ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPlayerMenus</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update Orvel database ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;new pieces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fetch shown pieces ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top fetching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force &amp;download this music again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force e&amp;xtract this music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse &amp;path ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse &amp;options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Site ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The &amp;desktop&apos;s language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Version ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download and &amp;Extract this music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;a (Flip automatically)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;e (Exit after performance)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;f (Finger meter dialog)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;i (Minimize)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;m (Member color dialog)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;p (Start performance)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;r (Repeat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;s (Score monitor)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;t (Stay on top)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*&amp;x (Inhibit multi-activation)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPlayerSettingsText</name>
    <message>
        <source>The setting %1=%2 in orvelplayer.ini is not usable: it must be %3; %4 is used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a number of seconds from 1 to 86,400</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a number of bytes a second from 0 (no low-speed rule) to 1,073,741,824</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSiteAddress</name>
    <message>
        <source>%1; set it in Option &gt; Site ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It must begin with http:// or https://.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It must not hold blanks or control characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It must name a host, as in http://www.example.jp/.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its port must be a number from 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It must end with /.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it must begin with http:// or https://</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it must not hold blanks or control characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it must name a host, as in http://www.example.jp/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its port must be a number from 1 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it must end with /</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the site address %1%2 is not usable: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStatusText</name>
    <message>
        <source>Updateing orvel database ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now processing data. Wait for a while, please.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Orvel database success.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Orvel database !!! FAILED !!!.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%Ln new piece(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>, %L1 gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading Muse data file ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download %1 success.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download %1 !!! FAILED !!!.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract %1 !!! FAILED !!!.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database mismatch occurred.<byte value="xd"/>
Update database, please!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing %1 ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot play %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse did not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse ended with code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse ended with code %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse crashed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse crashed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetched %L1 of %L2 pieces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching the shown pieces (%1): update, fetch or extract once that has ended, or cancel it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TBatchFetchFlow</name>
    <message>
        <source>%L1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%L1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every shown piece is on disk already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetch shown pieces !!! FAILED !!!.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Fetch %Ln piece(s) (%1) that are not on disk yet?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Fetching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvel::TBatchFetchJob</name>
    <message>
        <source>Fetching %1 of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TCatalogueView</name>
    <message>
        <source>Find a title, author, genre or file (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The catalogue is empty. Fill it with Data &gt; Update Orvel database ... (Ctrl+U).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No piece holds what the find field holds.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadDatabaseDialog</name>
    <message>
        <source> (%1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update database - OrvelPlayer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Orvel database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Parsing ...)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadLzhDialog</name>
    <message>
        <source>Download - OrvelPlayer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading HTML data ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TExtractFlow</name>
    <message>
        <source>Extracting %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TExtractJob</name>
    <message>
        <source>the extraction returned %1, which has no meaning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TFetchFlow</name>
    <message>
        <source>Saving %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TJobStatus</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TOrvelPlayerForm</name>
    <message>
        <source>Select Muse Data Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OrvelPlayer keeps in this folder the archives it downloads (in lzh) and the pieces it extracts from them (in mus). Cancel ends OrvelPlayer; it asks again at its next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> in orvelplayer.ini</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; set it in Option &gt; Site ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Muse Executable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse executable (muse.exe)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muse (muse.exe) plays the pieces. Choose it here, or Cancel: you can choose it later in Option &gt; Muse path ..., and OrvelPlayer asks for it again when you first play a piece.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site is used until the program ends; it is not saved, as the settings file could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last update brought no new piece.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OrvelPlayer speaks the language chosen from its next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language is not saved, as the settings file could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TPlayFlow</name>
    <message>
        <source>Unable to run &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TQuitGuard</name>
    <message>
        <source>OrvelPlayer is fetching the shown pieces (%1). Stop fetching and quit?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TSearchDialog</name>
    <message>
        <source>Search music - OrvelPlayer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Star</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Genre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(None)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TSiteDialog</name>
    <message>
        <source>Site - OrvelPlayer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Catalogue listing (the address in front of db/):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download ranking (the address in front of dlrank/):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TStatusLine</name>
    <message>
        <source>Last failure: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TStorePieceJob</name>
    <message>
        <source>Saving %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TTransfer</name>
    <message>
        <source>its length %1 is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it gives two different lengths</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it uses the transfer coding %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate does not name this host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate is not trusted: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its head is larger than 64 KiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it did not answer in HTTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its transfer coding cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TUpdateFlow</name>
    <message>
        <source>The site&apos;s listing gives a catalogue of %L1 pieces; yours holds %L2.

A site that lost most of its pages answers so. Replace your catalogue with it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the new pieces are not kept: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvel::TVersionDialog</name>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
