// Keywords, markers and messages of the script language. The sources are
// UTF-8 and compiled for the GBK code page, so every literal here is GBK
// bytes in the program and keyword tests compare GBK bytes.
#pragma once

// Script frame.
constexpr char kWordScriptBegin[] = "脚本开始";
constexpr char kWordScriptEnd[] = "脚本结束";

// Statements copied through their ';'.
constexpr char kWordInterpreter[] = "解释器";
constexpr char kWordTakeIn[] = "传入";
constexpr char kWordGiveOut[] = "传出";
constexpr char kWordVariable[] = "变量";
constexpr char kWordGlobal[] = "全局变量";
constexpr char kWordFunction[] = "函数";
constexpr char kWordJump[] = "跳转";
constexpr char kWordLabel[] = "标记";
constexpr char kWordOperate[] = "运算";
constexpr char kWordReturn[] = "返回";
constexpr char kWordMatch[] = "匹配";

// Word statements (no operand).
constexpr char kWordParallel[] = "并行";
constexpr char kWordTypeInt[] = "整数";
constexpr char kWordTypeDouble[] = "小数";
constexpr char kWordTypeUnsigned[] = "句柄";
constexpr char kWordTypeText[] = "字符";
constexpr char kWordTypeDefault[] = "默认类型";
constexpr char kWordMatchEnd[] = "匹配完毕";
constexpr char kWordBreak[] = "跳出";
constexpr char kWordOpenBlock[] = "{";
constexpr char kWordCloseBlock[] = "}";

// Control structures.
constexpr char kWordIf[] = "如果";
constexpr char kWordOrIf[] = "或者";
constexpr char kWordElse[] = "否则";
constexpr char kWordWhile[] = "当";
constexpr char kWordFor[] = "从";

// Markers of the compiled text.
constexpr char kMarkWhileStart[] = "%WhileStart%";
constexpr char kMarkForStart[] = "%ForStart%";
constexpr char kMarkForBegin[] = "%ForBeGin%";
constexpr char kMarkForIf[] = "%ForIF%";

// Compiler temporaries: this prefix and one digit.
constexpr char kTemporaryPrefix[] = "缓存";

// Messages (each %s is filled by FormatScriptMessage).
constexpr char kMsgNameTooLong[] = "函数名超长:%s";
constexpr char kMsgConditionTooLong[] = "条件超长:%s";
constexpr char kMsgPrefixTooLong[] = "前缀超长:%s";
constexpr char kMsgSuffixTooLong[] = "后缀超长:%s";
constexpr char kMsgUnbalanced[] = "运算格式括号不匹配!";
constexpr char kMsgExpressionTooComplex[] = "表达式过于复杂:%s";
constexpr char kMsgBadCondition[] = "条件表达式错误:%s";
constexpr char kMsgUnknownWord[] = "脚本调用了一个无法识别的符号:%s!";
constexpr char kMsgGlobalTwice[] = "脚本%s全局变量%s重复定义!";
constexpr char kMsgTooFewParams[] = "%s:GetParamValue错误,传入参数不足!";
constexpr char kMsgEmptyParamName[] = "传入：接受参数名不能为空!";
constexpr char kMsgOperandsMissing[] = "运算传入参数不能小于2,%s";
constexpr char kMsgUnknownOperator[] = "无法匹配的运算操作符%s!";
constexpr char kMsgDivideByZero[] = "运算除数不能为0,%s";
constexpr char kMsgOverflow[] = "运算结果溢出,%s";
constexpr char kMsgEmptyScriptName[] = "脚本名为空!";
constexpr char kMsgVersionTooHigh[] = "脚本版本号过高,请换用更高级的脚本解释器!";
constexpr char kMsgMatchNone[] = "匹配语句不能匹配空.";
constexpr char kMsgMatchNoEnd[] = "匹配错误，没有正确的结束语.";
constexpr char kMsgIfBraces[] = "条件句括号匹配错误!%s";
constexpr char kMsgElseWithoutIf[] = "Else语法错误，缺乏前置条件%s";
constexpr char kMsgElseBraces[] = "条件句Else括号匹配错误!%s";
constexpr char kMsgWhileBraces[] = "While条件句括号匹配错误!%s";
constexpr char kMsgBreakFailed[] = "跳出失败!%s";
constexpr char kMsgCloseWithoutOpen[] = "右括号匹配错误!少了一个左括号,大哥!";
constexpr char kMsgTooDeep[] = "段落嵌套过多!";
