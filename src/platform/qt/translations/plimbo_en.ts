<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>plimbo</name>
    <message>
        <source>Plimboについて...</source>
        <translation>About Plimbo...</translation>
    </message>
    <message>
        <source>時間よ止まれ</source>
        <translation>Stop time</translation>
    </message>
    <message>
        <source>静かにする</source>
        <translation>Quiet</translation>
    </message>
    <message>
        <source>最前列へ</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>半透明</source>
        <translation>Translucent</translation>
    </message>
    <message>
        <source>マウスおいかけ</source>
        <translation>Follow the mouse</translation>
    </message>
    <message>
        <source>アンチエイリアシング</source>
        <translation>Anti-aliasing</translation>
    </message>
    <message>
        <source>表示サイズ</source>
        <translation>Display size</translation>
    </message>
    <message>
        <source>Wii リモコンでヘッドトラッキング</source>
        <translation>Head tracking with the Wii Remote</translation>
    </message>
    <message>
        <source>Wii リモコン設定...</source>
        <translation>Wii Remote settings...</translation>
    </message>
    <message>
        <source>ショートカットへの登録/削除</source>
        <translation>Start with the session on/off</translation>
    </message>
    <message>
        <source>現状をレジストリに保存する</source>
        <translation>Save the settings</translation>
    </message>
    <message>
        <source>レジストリ情報を削除する</source>
        <translation>Delete the saved settings</translation>
    </message>
    <message>
        <source>Plimboを終了する</source>
        <translation>Quit Plimbo</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>(ここは起動時に書き換えられる)</source>
        <translation>(filled in at start)</translation>
    </message>
    <message>
        <source>RSSサーバへ直ちに接続</source>
        <translation>Fetch the feed now</translation>
    </message>
    <message>
        <source>%1倍</source>
        <translation>%1×</translation>
    </message>
    <message>
        <source>%1倍(%2×%3)</source>
        <translation>%1× (%2×%3)</translation>
    </message>
    <message>
        <source>画面いっぱい(%1×%2)</source>
        <translation>Fill the screen (%1×%2)</translation>
    </message>
    <message>
        <source>Plimbo (ぷりんぼ)</source>
        <translation>Plimbo</translation>
    </message>
    <message>
        <source>ファイル読み込み時にエラー発生</source>
        <translation>The character's data file could not be loaded.</translation>
    </message>
    <message>
        <source>表示可能なピクセルフォーマットが見つかりません</source>
        <translation>No pixel format the character can be drawn with was found.</translation>
    </message>
    <message>
        <source>DirectSoundの初期化に失敗しました</source>
        <translation>The sound output could not be set up.</translation>
    </message>
    <message>
        <source>CD起動なので、スタートアップへのショートカットは登録できません。</source>
        <translation>Plimbo runs from a CD, so it cannot be set to start with the session.</translation>
    </message>
    <message>
        <source>現在の設定をレジストリに保存しますか？</source>
        <translation>Save the current settings?</translation>
    </message>
    <message>
        <source>レジストリ情報を削除しますか？</source>
        <translation>Delete the saved settings?</translation>
    </message>
    <message>
        <source>Registry</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>URLが間違っているようです</source>
        <translation>The feed's address seems to be wrong.</translation>
    </message>
    <message>
        <source>HTTP/XMLでエラー発生</source>
        <translation>The feed could not be read (HTTP or XML error).</translation>
    </message>
    <message>
        <source>Wii リモコンが見つかりません</source>
        <translation>No Wii Remote was found.</translation>
    </message>
    <message>
        <source>Wii remote not found</source>
        <translation>Wii Remote not found</translation>
    </message>
    <message>
        <source>レンダリングコンテキスト作成失敗</source>
        <translation>The rendering context could not be created.</translation>
    </message>
    <message>
        <source>       --- Plimbo 2008冬 Version ---       
DRAW on idle

操作:
    マウス左ボタンで移動
    マウス右ボタンで回転
    スペースキーで動作停止</source>
        <translation>       --- Plimbo 2008 Winter Version ---       
DRAW on idle

Controls:
    left mouse button: move
    right mouse button: turn
    space bar: stop the motion</translation>
    </message>
    <message>
        <source>Wii リモコン ヘッドトラッキング設定</source>
        <translation>Wii Remote head tracking settings</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Sizes</translation>
    </message>
    <message>
        <source>モニタ表示画面</source>
        <translation>Screen picture</translation>
    </message>
    <message>
        <source>高さ</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>幅</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>ウィンドウサイズ</source>
        <translation>Window size</translation>
    </message>
    <message>
        <source>画面とリモコンとの位置関係</source>
        <translation>Where the remote is relative to the screen</translation>
    </message>
    <message>
        <source>LED 同士の距離</source>
        <translation>Distance between the LEDs</translation>
    </message>
    <message>
        <source>距離(奥行き方向)</source>
        <translation>Distance (depth)</translation>
    </message>
    <message>
        <source>距離(高さ方向)</source>
        <translation>Distance (height)</translation>
    </message>
    <message>
        <source>リモコンの角度</source>
        <translation>Angle of the remote</translation>
    </message>
    <message>
        <source>度</source>
        <translation>degrees</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>新着メールあり！！</source>
        <translation>New mail!</translation>
    </message>
    <message>
        <source>メッセージを設定するアクションがありません: id=%1</source>
        <translation>The message file names an action that does not exist: id=%1</translation>
    </message>
</context>
</TS>
