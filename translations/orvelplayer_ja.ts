<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>TCatalogueListModel</name>
    <message>
        <source>Title</source>
        <translatorcomment>Glossary of the terms used throughout: translations/glossary-ja.md</translatorcomment>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>ジャンル</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Mem.</source>
        <translation>人数</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
</context>
<context>
    <name>TErrorReport</name>
    <message>
        <source>Press Ok to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>OK を押すとエラーを無視して続けます (データが壊れるおそれがあります)。
キャンセルを押すとプログラムを強制終了します。</translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation>予期しないエラー</translation>
    </message>
</context>
<context>
    <name>TFailureText</name>
    <message>
        <source>cancelled</source>
        <translation>キャンセルされました</translation>
    </message>
    <message>
        <source>cannot find host %1</source>
        <translation>ホスト %1 が見つかりません</translation>
    </message>
    <message>
        <source>%1 refused the connection</source>
        <translation>%1 に接続を拒否されました</translation>
    </message>
    <message>
        <source>%1 closed the connection without an answer</source>
        <translation>%1 が応答せずに接続を切りました</translation>
    </message>
    <message>
        <source>%1 did not answer in HTTP</source>
        <translation>%1 が HTTP で応答しませんでした</translation>
    </message>
    <message>
        <source>%1 sent an answer that cannot be read: %2</source>
        <translation>%1 の応答を読み取れません: %2</translation>
    </message>
    <message>
        <source>%1 is not an address that can be asked for</source>
        <translation>%1 は要求できるアドレスではありません</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>looking up the name %1 took longer than %2 s</source>
        <translation>ホスト名 %1 の解決に %2 秒以上かかりました</translation>
    </message>
    <message>
        <source>the site sent less than %L1 bytes a second for %2 s</source>
        <translation>サイトからの受信が %2 秒間、毎秒 %L1 バイトに届きませんでした</translation>
    </message>
    <message>
        <source>the proxy %1 refused the connection</source>
        <translation>プロキシ %1 に接続を拒否されました</translation>
    </message>
    <message>
        <source>cannot find the proxy host %1</source>
        <translation>プロキシのホスト %1 が見つかりません</translation>
    </message>
    <message>
        <source>the proxy %1 closed the connection without an answer</source>
        <translation>プロキシ %1 が応答せずに接続を切りました</translation>
    </message>
    <message>
        <source>the proxy %1: %2</source>
        <translation>プロキシ %1: %2</translation>
    </message>
    <message>
        <source>the proxy %1 answered %2</source>
        <translation>プロキシ %1 の応答: %2</translation>
    </message>
    <message>
        <source>no answer for %1 s</source>
        <translation>%1 秒間応答がありません</translation>
    </message>
    <message>
        <source>the answer was cut short after %L1 of %L2 bytes</source>
        <translation>応答が %L2 バイト中 %L1 バイトで途切れました</translation>
    </message>
    <message>
        <source>the answer was cut short after %L1 bytes</source>
        <translation>応答が %L1 バイトで途切れました</translation>
    </message>
    <message>
        <source>the site answered %1 for %2</source>
        <translation>%2 に対するサイトの応答: %1</translation>
    </message>
    <message>
        <source>the answer is larger than the 2 GiB a download may be</source>
        <translation>応答がダウンロードの上限 2 GiB を超えています</translation>
    </message>
    <message>
        <source>the site&apos;s pages hold no catalogue listing</source>
        <translation>サイトのページにカタログ一覧がありません</translation>
    </message>
    <message>
        <source>the site&apos;s answer holds no archive link</source>
        <translation>サイトの応答に書庫へのリンクがありません</translation>
    </message>
    <message>
        <source>the archive&apos;s link does not match the piece</source>
        <translation>書庫へのリンクがこの曲のものではありません</translation>
    </message>
    <message>
        <source>the archive&apos;s link %1 is not an http or https address</source>
        <translation>書庫へのリンク %1 は http や https のアドレスではありません</translation>
    </message>
    <message>
        <source>you chose to keep your catalogue of %L1 pieces</source>
        <translation>%L1 曲のカタログをそのまま残すことを選びました</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 を書き込めません: %2</translation>
    </message>
    <message>
        <source>the file is not an LZH archive</source>
        <translation>ファイルが LZH 書庫ではありません</translation>
    </message>
    <message>
        <source>the archive ends inside a member or is damaged</source>
        <translation>書庫が格納ファイルの途中で終わっているか、壊れています</translation>
    </message>
    <message>
        <source>a member&apos;s CRC does not match</source>
        <translation>格納ファイルの CRC が一致しません</translation>
    </message>
    <message>
        <source>a file could not be written in the piece&apos;s folder</source>
        <translation>曲のフォルダーにファイルを書き込めませんでした</translation>
    </message>
    <message>
        <source>a member is larger than 256 MiB</source>
        <translation>256 MiB を超える格納ファイルがあります</translation>
    </message>
    <message>
        <source>no member could be written safely</source>
        <translation>安全に書き込める格納ファイルがありませんでした</translation>
    </message>
    <message>
        <source>the piece&apos;s folder cannot be made</source>
        <translation>曲のフォルダーを作成できません</translation>
    </message>
    <message>
        <source>the archiver was given a command it does not understand</source>
        <translation>展開処理に解釈できないコマンドが渡されました</translation>
    </message>
    <message>
        <source>%1 is no plain file name</source>
        <translation>%1 は通常のファイル名ではありません</translation>
    </message>
    <message>
        <source>the site answered %1 for %2 through the proxy %3</source>
        <translation>%2 に対するサイトの応答 (プロキシ %3 経由): %1</translation>
    </message>
    <message>
        <source>the site answered %1 for %2, to %3</source>
        <translation>%2 に対するサイトの応答: %1 (転送先: %3)</translation>
    </message>
    <message>
        <source>the site answered %1 for %2 through the proxy %3, to %4</source>
        <translation>%2 に対するサイトの応答 (プロキシ %3 経由): %1 (転送先: %4)</translation>
    </message>
</context>
<context>
    <name>TMuseText</name>
    <message>
        <source>Muse needs Wine, which is not installed</source>
        <translation>Muse の実行には Wine が必要ですが、インストールされていません</translation>
    </message>
    <message>
        <source>Muse receives a path with non-ASCII characters intact only in a Japanese locale, and none is installed; generate the ja_JP.UTF-8 locale (sudo dpkg-reconfigure locales) and play it again</source>
        <translation>Muse が ASCII 以外の文字を含むパスを正しく受け取れるのは日本語ロケールのときだけですが、日本語ロケールがインストールされていません。ja_JP.UTF-8 ロケールを生成して (sudo dpkg-reconfigure locales) もう一度再生してください</translation>
    </message>
    <message>
        <source>Wine cannot run 32-bit programs here; it needs wine32 (sudo dpkg --add-architecture i386 &amp;&amp; sudo apt update &amp;&amp; sudo apt install wine32:i386)</source>
        <translation>この環境の Wine は 32 ビットのプログラムを実行できません。wine32 が必要です (sudo dpkg --add-architecture i386 &amp;&amp; sudo apt update &amp;&amp; sudo apt install wine32:i386)</translation>
    </message>
</context>
<context>
    <name>TOrvelError</name>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>ファイル &quot;%1&quot; を開けません</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>ストリームの読み込みエラー</translation>
    </message>
    <message>
        <source>Unable to create file &quot;%1&quot;</source>
        <translation>ファイル &quot;%1&quot; を作成できません</translation>
    </message>
    <message>
        <source>Unable to read the settings file &quot;%1&quot;; its settings are not used this time and it is left as it is</source>
        <translation>設定ファイル &quot;%1&quot; を読み込めません。今回はその設定を使わず、ファイルはそのまま残します</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>disk quota used up</source>
        <translation>ディスククォータを使い切りました</translation>
    </message>
    <message>
        <source>read-only file system</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>アクセス権がありません</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>同じ名前のフォルダーがあります</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>保存先のフォルダーがありません</translation>
    </message>
    <message>
        <source>part of its folder is a file</source>
        <translation>保存先のパスの途中にファイルがあります</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名前が長すぎます</translation>
    </message>
    <message>
        <source>input/output error on the disk</source>
        <translation>ディスクの入出力エラー</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>List index (%1) out of bounds</source>
        <translation>リストのインデックス (%1) が範囲外です</translation>
    </message>
    <message>
        <source>Out of memory while expanding memory stream</source>
        <translation>メモリストリームの拡張中にメモリが不足しました</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>ストリームの書き込みエラー</translation>
    </message>
    <message>
        <source>Invalid date format</source>
        <translation>日付の形式が正しくありません</translation>
    </message>
    <message>
        <source>%1-%2-%3 is not a valid date specification</source>
        <translation>%1-%2-%3 は正しい日付ではありません</translation>
    </message>
</context>
<context>
    <name>TPaneText</name>
    <message>
        <source> [Only the first %1 bytes of this line are shown.]</source>
        <translation> [この行は先頭の %1 バイトだけを表示しています。]</translation>
    </message>
    <message>
        <source> [Only the first %1 of %2 bytes of this line are shown.]</source>
        <translation> [この行は %2 バイト中、先頭の %1 バイトだけを表示しています。]</translation>
    </message>
    <message>
        <source>[Only the first %1 of %2 bytes of this file are shown.]</source>
        <translation>[このファイルは %2 バイト中、先頭の %1 バイトだけを表示しています。]</translation>
    </message>
</context>
<context>
    <name>TPlayerBoxes</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>These pieces were not fetched:</source>
        <translation>次の曲は取得できませんでした:</translation>
    </message>
    <message>
        <source>
... and %L1 more</source>
        <translation>
...ほか %L1 曲</translation>
    </message>
    <message>
        <source>OrvelPlayer is still set to its demo site, %1, and nothing answers there.

Set the address of the catalogue&apos;s site in Option &gt; Site ...</source>
        <translation>OrvelPlayer はまだデモ用のサイト %1 に設定されていますが、そこからは応答がありません。

カタログのサイトのアドレスを「オプション &gt; サイト...」で設定してください。</translation>
    </message>
    <message>
        <source>Site ...</source>
        <translation>サイト...</translation>
    </message>
</context>
<context>
    <name>TPlayerMenus</name>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Data</source>
        <translation>データ(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Update Orvel database ...</source>
        <translation>Orvel データベースを更新(&amp;U)...</translation>
    </message>
    <message>
        <source>&amp;Search ...</source>
        <translation>検索(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Restore database</source>
        <translation>全曲を表示(&amp;R)</translation>
    </message>
    <message>
        <source>Show &amp;new pieces</source>
        <translation>新着曲を表示(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Fetch shown pieces ...</source>
        <translation>表示中の曲をすべて取得(&amp;F)...</translation>
    </message>
    <message>
        <source>S&amp;top fetching</source>
        <translation>取得を中止(&amp;T)</translation>
    </message>
    <message>
        <source>Force &amp;download this music again</source>
        <translation>この曲を強制的に再ダウンロード(&amp;D)</translation>
    </message>
    <message>
        <source>Force e&amp;xtract this music</source>
        <translation>この曲を強制的に展開(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>再生(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Play ...</source>
        <translation>再生(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>オプション(&amp;O)</translation>
    </message>
    <message>
        <source>Muse &amp;path ...</source>
        <translation>Muse のパス(&amp;P)...</translation>
    </message>
    <message>
        <source>Muse &amp;options</source>
        <translation>Muse のオプション(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Site ...</source>
        <translation>サイト(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>言語(&amp;L)</translation>
    </message>
    <message>
        <source>The &amp;desktop&apos;s language</source>
        <translation>デスクトップの言語(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Version ...</source>
        <translation>バージョン情報(&amp;V)...</translation>
    </message>
    <message>
        <source>Download and &amp;Extract this music</source>
        <translation>この曲をダウンロードして展開(&amp;E)</translation>
    </message>
    <message>
        <source>*&amp;a (Flip automatically)</source>
        <translation>*&amp;a (自動でめくる)</translation>
    </message>
    <message>
        <source>*&amp;e (Exit after performance)</source>
        <translation>*&amp;e (演奏後に終了)</translation>
    </message>
    <message>
        <source>*&amp;f (Finger meter dialog)</source>
        <translation>*&amp;f (フィンガーメーター ダイアログ)</translation>
    </message>
    <message>
        <source>*&amp;i (Minimize)</source>
        <translation>*&amp;i (最小化)</translation>
    </message>
    <message>
        <source>*&amp;m (Member color dialog)</source>
        <translation>*&amp;m (メンバーカラー ダイアログ)</translation>
    </message>
    <message>
        <source>*&amp;p (Start performance)</source>
        <translation>*&amp;p (演奏を開始)</translation>
    </message>
    <message>
        <source>*&amp;r (Repeat)</source>
        <translation>*&amp;r (リピート)</translation>
    </message>
    <message>
        <source>*&amp;s (Score monitor)</source>
        <translation>*&amp;s (楽譜モニター)</translation>
    </message>
    <message>
        <source>*&amp;t (Stay on top)</source>
        <translation>*&amp;t (常に手前に表示)</translation>
    </message>
    <message>
        <source>*&amp;x (Inhibit multi-activation)</source>
        <translation>*&amp;x (多重起動を禁止)</translation>
    </message>
</context>
<context>
    <name>TPlayerSettingsText</name>
    <message>
        <source>The setting %1=%2 in orvelplayer.ini is not usable: it must be %3; %4 is used.</source>
        <translation>orvelplayer.ini の設定 %1=%2 は使えません。値には%3を指定してください。今回は %4 を使います。</translation>
    </message>
    <message>
        <source>a number of seconds from 1 to 86,400</source>
        <translation>秒数 (1～86,400)</translation>
    </message>
    <message>
        <source>a number of bytes a second from 0 (no low-speed rule) to 1,073,741,824</source>
        <translation>毎秒のバイト数 (0～1,073,741,824。0 は低速の判定なし)</translation>
    </message>
</context>
<context>
    <name>TSiteAddress</name>
    <message>
        <source>%1; set it in Option &gt; Site ...</source>
        <translation>%1。「オプション &gt; サイト...」で設定してください</translation>
    </message>
    <message>
        <source>It must begin with http:// or https://.</source>
        <translation>http:// または https:// で始めてください。</translation>
    </message>
    <message>
        <source>It must not hold blanks or control characters.</source>
        <translation>空白や制御文字を含めないでください。</translation>
    </message>
    <message>
        <source>It must name a host, as in http://www.example.jp/.</source>
        <translation>http://www.example.jp/ のようにホスト名を含めてください。</translation>
    </message>
    <message>
        <source>Its port must be a number from 1 to 65535.</source>
        <translation>ポート番号は 1 から 65535 までの数にしてください。</translation>
    </message>
    <message>
        <source>It must end with /.</source>
        <translation>末尾を / にしてください。</translation>
    </message>
    <message>
        <source>it must begin with http:// or https://</source>
        <translation>http:// または https:// で始まる必要があります</translation>
    </message>
    <message>
        <source>it must not hold blanks or control characters</source>
        <translation>空白や制御文字を含んではいけません</translation>
    </message>
    <message>
        <source>it must name a host, as in http://www.example.jp/</source>
        <translation>http://www.example.jp/ のようにホスト名が必要です</translation>
    </message>
    <message>
        <source>its port must be a number from 1 to 65535</source>
        <translation>ポート番号は 1 から 65535 までの数である必要があります</translation>
    </message>
    <message>
        <source>it must end with /</source>
        <translation>末尾が / である必要があります</translation>
    </message>
    <message>
        <source>the site address %1%2 is not usable: %3</source>
        <translation>サイトのアドレス %1%2 は使えません: %3</translation>
    </message>
</context>
<context>
    <name>TStatusText</name>
    <message>
        <source>Updateing orvel database ...</source>
        <translation>Orvel データベースを更新しています...</translation>
    </message>
    <message>
        <source>Now processing data. Wait for a while, please.</source>
        <translation>データを処理しています。しばらくお待ちください</translation>
    </message>
    <message>
        <source>Update Orvel database success.</source>
        <translation>Orvel データベースを更新しました</translation>
    </message>
    <message>
        <source>Update Orvel database !!! FAILED !!!.</source>
        <translation>Orvel データベースの更新に失敗しました</translation>
    </message>
    <message numerus="yes">
        <source>%Ln new piece(s)</source>
        <translation>
            <numerusform>新着 %Ln 曲</numerusform>
        </translation>
    </message>
    <message>
        <source>, %L1 gone</source>
        <translation>、削除 %L1 曲</translation>
    </message>
    <message>
        <source>Downloading Muse data file ...</source>
        <translation>Muse のデータファイルをダウンロードしています...</translation>
    </message>
    <message>
        <source>Download %1 success.</source>
        <translation>%1 をダウンロードしました</translation>
    </message>
    <message>
        <source>Download %1 !!! FAILED !!!.</source>
        <translation>%1 のダウンロードに失敗しました</translation>
    </message>
    <message>
        <source>Extract %1 !!! FAILED !!!.</source>
        <translation>%1 の展開に失敗しました</translation>
    </message>
    <message>
        <source>Database mismatch occurred.<byte value="xd"/>
Update database, please!</source>
        <translation>データベースがサイトと一致しません。<byte value="xd"/>
データベースを更新してください。</translation>
    </message>
    <message>
        <source>Playing %1 ...</source>
        <translation>%1 を再生しています...</translation>
    </message>
    <message>
        <source>Cannot play %1: %2.</source>
        <translation>%1 を再生できません: %2</translation>
    </message>
    <message>
        <source>Muse did not start: %1</source>
        <translation>Muse を起動できませんでした: %1</translation>
    </message>
    <message>
        <source>Muse ended with code %1</source>
        <translation>Muse がコード %1 で終了しました</translation>
    </message>
    <message>
        <source>Muse ended with code %1: %2</source>
        <translation>Muse がコード %1 で終了しました: %2</translation>
    </message>
    <message>
        <source>Muse crashed</source>
        <translation>Muse が異常終了しました</translation>
    </message>
    <message>
        <source>Muse crashed: %1</source>
        <translation>Muse が異常終了しました: %1</translation>
    </message>
    <message>
        <source>Fetched %L1 of %L2 pieces</source>
        <translation>%L2 曲中 %L1 曲を取得しました</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Fetching the shown pieces (%1): update, fetch or extract once that has ended, or cancel it.</source>
        <translation>表示中の曲を取得しています (%1)。更新・取得・展開は、取得が終わってから行うか、取得をキャンセルしてから行ってください</translation>
    </message>
</context>
<context>
    <name>orvel::TBatchFetchFlow</name>
    <message>
        <source>%L1 KB</source>
        <translation>%L1 KB</translation>
    </message>
    <message>
        <source>%L1 MB</source>
        <translation>%L1 MB</translation>
    </message>
    <message>
        <source>Every shown piece is on disk already.</source>
        <translation>表示中の曲はすべて取得済みです</translation>
    </message>
    <message>
        <source>Fetch shown pieces !!! FAILED !!!.</source>
        <translation>表示中の曲の取得に失敗しました</translation>
    </message>
    <message numerus="yes">
        <source>Fetch %Ln piece(s) (%1) that are not on disk yet?</source>
        <translation>
            <numerusform>まだ取得していない %Ln 曲 (%1) を取得しますか?</numerusform>
        </translation>
    </message>
    <message>
        <source>Fetching</source>
        <translation>取得中</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>中断</translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation>%L1/%L2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation>
            <numerusform>失敗 %Ln 曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvel::TBatchFetchJob</name>
    <message>
        <source>Fetching %1 of %2: %3</source>
        <translation>取得中 %1/%2: %3</translation>
    </message>
</context>
<context>
    <name>orvel::TCatalogueView</name>
    <message>
        <source>Find a title, author, genre or file (Ctrl+F)</source>
        <translation>タイトル・作者・ジャンル・ファイル名で絞り込み (Ctrl+F)</translation>
    </message>
    <message>
        <source>The catalogue is empty. Fill it with Data &gt; Update Orvel database ... (Ctrl+U).</source>
        <translation>カタログが空です。「データ &gt; Orvel データベースを更新...」(Ctrl+U) で曲を読み込んでください。</translation>
    </message>
    <message>
        <source>No piece holds what the find field holds.</source>
        <translation>絞り込み欄の文字を含む曲はありません。</translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadDatabaseDialog</name>
    <message>
        <source> (%1 bytes)</source>
        <translation> (%1 バイト)</translation>
    </message>
    <message>
        <source>Update database - OrvelPlayer</source>
        <translation>データベースの更新 - OrvelPlayer</translation>
    </message>
    <message>
        <source>Download Orvel database</source>
        <translation>データベースをダウンロード</translation>
    </message>
    <message>
        <source> (Parsing ...)</source>
        <translation> (解析中...)</translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadDialog</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>orvel::TDownloadLzhDialog</name>
    <message>
        <source>Download - OrvelPlayer</source>
        <translation>ダウンロード - OrvelPlayer</translation>
    </message>
    <message>
        <source>Downloading HTML data ...</source>
        <translation>HTML データをダウンロードしています...</translation>
    </message>
    <message>
        <source>Downloading %1...</source>
        <translation>%1 をダウンロードしています...</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 / %2 バイト</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 バイト</translation>
    </message>
</context>
<context>
    <name>orvel::TExtractFlow</name>
    <message>
        <source>Extracting %1</source>
        <translation>%1 を展開中</translation>
    </message>
</context>
<context>
    <name>orvel::TExtractJob</name>
    <message>
        <source>the extraction returned %1, which has no meaning</source>
        <translation>展開処理が意味のない値 %1 を返しました</translation>
    </message>
</context>
<context>
    <name>orvel::TFetchFlow</name>
    <message>
        <source>Saving %1</source>
        <translation>%1 を保存中</translation>
    </message>
</context>
<context>
    <name>orvel::TJobStatus</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>orvel::TOrvelPlayerForm</name>
    <message>
        <source>Select Muse Data Directory</source>
        <translation>Muse のデータフォルダーを選択</translation>
    </message>
    <message>
        <source>OrvelPlayer keeps in this folder the archives it downloads (in lzh) and the pieces it extracts from them (in mus). Cancel ends OrvelPlayer; it asks again at its next start.</source>
        <translation>OrvelPlayer は、ダウンロードした書庫をこのフォルダーの lzh に、そこから展開した曲を mus に保存します。キャンセルすると OrvelPlayer は終了し、次の起動時にもう一度尋ねます。</translation>
    </message>
    <message>
        <source> in orvelplayer.ini</source>
        <translation> (orvelplayer.ini の設定)</translation>
    </message>
    <message>
        <source>; set it in Option &gt; Site ...</source>
        <translation>。「オプション &gt; サイト...」で設定してください。</translation>
    </message>
    <message>
        <source>Select Muse Executable</source>
        <translation>Muse の実行ファイルを選択</translation>
    </message>
    <message>
        <source>Muse executable (muse.exe)</source>
        <translation>Muse の実行ファイル (muse.exe)</translation>
    </message>
    <message>
        <source>Muse (muse.exe) plays the pieces. Choose it here, or Cancel: you can choose it later in Option &gt; Muse path ..., and OrvelPlayer asks for it again when you first play a piece.</source>
        <translation>曲は Muse (muse.exe) で再生します。ここで選ぶか、キャンセルしてください。あとで「オプション &gt; Muse のパス...」で選ぶこともでき、最初に曲を再生するときにも OrvelPlayer がもう一度尋ねます。</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>The site is used until the program ends; it is not saved, as the settings file could not be read.</source>
        <translation>設定ファイルを読み込めなかったため、サイトは保存されず、プログラムの終了まで使われます</translation>
    </message>
    <message>
        <source>The last update brought no new piece.</source>
        <translation>前回の更新で新着曲はありませんでした</translation>
    </message>
    <message>
        <source>OrvelPlayer speaks the language chosen from its next start.</source>
        <translation>選んだ言語は次の起動から使われます</translation>
    </message>
    <message>
        <source>The language is not saved, as the settings file could not be read.</source>
        <translation>設定ファイルを読み込めなかったため、言語は保存されません</translation>
    </message>
    <message>
        <source>The data directory %1 is not a folder.</source>
        <translation>データフォルダー %1 はフォルダーではありません。</translation>
    </message>
    <message>
        <source>The data directory %1 is not there (a disk that is not mounted?).</source>
        <translation>データフォルダー %1 が見つかりません (ディスクがマウントされていないのでは?)。</translation>
    </message>
    <message>
        <source>Choose it again once it is there, or another folder for the archives (lzh) and the pieces (mus). Cancel ends OrvelPlayer and keeps the data directory for its next start.</source>
        <translation>フォルダーが戻ったらもう一度選ぶか、書庫 (lzh) と曲 (mus) を保存する別のフォルダーを選んでください。キャンセルすると OrvelPlayer は終了し、次の起動時のためにこのデータフォルダーを設定に残します。</translation>
    </message>
</context>
<context>
    <name>orvel::TPlayFlow</name>
    <message>
        <source>Unable to run &quot;%1&quot;: %2</source>
        <translation>&quot;%1&quot; を実行できません: %2</translation>
    </message>
</context>
<context>
    <name>orvel::TQuitGuard</name>
    <message>
        <source>OrvelPlayer is fetching the shown pieces (%1). Stop fetching and quit?</source>
        <translation>表示中の曲を取得しています (%1)。取得を中止して終了しますか?</translation>
    </message>
</context>
<context>
    <name>orvel::TSearchDialog</name>
    <message>
        <source>Search music - OrvelPlayer</source>
        <translation>曲の検索 - OrvelPlayer</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>星</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>ジャンル</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>指定なし</translation>
    </message>
</context>
<context>
    <name>orvel::TSiteDialog</name>
    <message>
        <source>Site - OrvelPlayer</source>
        <translation>サイト - OrvelPlayer</translation>
    </message>
    <message>
        <source>Catalogue listing (the address in front of db/):</source>
        <translation>カタログ一覧 (db/ の前までのアドレス):</translation>
    </message>
    <message>
        <source>Download ranking (the address in front of dlrank/):</source>
        <translation>ダウンロードランキング (dlrank/ の前までのアドレス):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>orvel::TStatusLine</name>
    <message>
        <source>Last failure: %1</source>
        <translation>最後に失敗した処理: %1</translation>
    </message>
</context>
<context>
    <name>orvel::TStorePieceJob</name>
    <message>
        <source>Saving %1</source>
        <translation>%1 を保存中</translation>
    </message>
    <message>
        <source>Extracting %1</source>
        <translation>%1 を展開中</translation>
    </message>
</context>
<context>
    <name>orvel::TTransfer</name>
    <message>
        <source>its length %1 is not a number</source>
        <translation>長さ %1 が数値ではありません</translation>
    </message>
    <message>
        <source>it gives two different lengths</source>
        <translation>異なる二つの長さが示されています</translation>
    </message>
    <message>
        <source>it uses the transfer coding %1</source>
        <translation>転送コーディング %1 が使われています</translation>
    </message>
    <message>
        <source>The certificate does not name this host</source>
        <translation>証明書がこのホストのものではありません</translation>
    </message>
    <message>
        <source>The certificate is not trusted: %1</source>
        <translation>証明書が信頼されていません: %1</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>メモリが不足しています</translation>
    </message>
    <message>
        <source>its head is larger than 64 KiB</source>
        <translation>ヘッダーが 64 KiB を超えています</translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation>予期しないエラー</translation>
    </message>
    <message>
        <source>it did not answer in HTTP</source>
        <translation>HTTP で応答しませんでした</translation>
    </message>
    <message>
        <source>its transfer coding cannot be decoded</source>
        <translation>転送コーディングを復号できません</translation>
    </message>
</context>
<context>
    <name>orvel::TUpdateFlow</name>
    <message>
        <source>The site&apos;s listing gives a catalogue of %L1 pieces; yours holds %L2.

A site that lost most of its pages answers so. Replace your catalogue with it?</source>
        <translation>サイトの一覧では %L1 曲ですが、お使いのカタログには %L2 曲あります。

サイトのページの大半が失われると、このような結果になります。カタログをこの一覧で置き換えますか?</translation>
    </message>
    <message>
        <source>%1; the new pieces are not kept: %2</source>
        <translation>%1 (新着曲の記録は保存されませんでした: %2)</translation>
    </message>
</context>
<context>
    <name>orvel::TVersionDialog</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
